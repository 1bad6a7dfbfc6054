#pragma once
// The frame strings printed around every page, built from the border character and the
// orientation: 80-character lines for portrait pages, 84 for landscape.
#include <string>

namespace quirtle {

struct BorderSet {
  std::string top;
  std::string side;
  std::string bottom;
};

extern BorderSet borderSet;

// Replaces all three strings from printSettings.borderGlyph and printSettings.orientation.
void BuildBorderSet();

}  // namespace quirtle
