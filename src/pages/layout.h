#pragma once
// The choice of print layout from orientation, sides and page count, with the blank pages each
// layout needs.

namespace quirtle {

// Closes the pagination files, opens the printer channel, pads the page count and continues in
// the printing pass, or ends the job when no layout applies.
[[noreturn]] void SelectLayout();

// Adds blank pages until pageCount is a multiple of 4.
void PadToMultipleOfFour();

}  // namespace quirtle
