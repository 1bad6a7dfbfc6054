#pragma once
// The options dialogue of menu key C: every setting edited in turn in the status window.
#include <cstdint>
#include <string_view>

namespace quirtle {

// Walks the user through border, orientation, output port, sides, page numbers, heading and
// footer, storing each value and showing it in the panel as soon as its field ends.
void EditOptions();

// The border code a border field's text chooses: its digits read as one number, blanks ignored
// wherever they stand; a number that is not one of the border codes chooses 255.
std::int16_t BorderGlyphFromField(std::string_view fieldText);

}  // namespace quirtle
