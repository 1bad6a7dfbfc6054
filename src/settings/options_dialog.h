#pragma once
// The options dialogue of menu key C: every setting edited in turn in the status window.

namespace quirtle {

void EditOptions();

}  // namespace quirtle
