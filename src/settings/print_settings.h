#pragma once
// The one record of the user's print choices, its defaults, and the settings panel of the main
// screen that shows them.
#include <cstdint>
#include <string>

namespace quirtle {

struct PrintSettings {
  std::int16_t borderGlyph = 255;
  std::string orientation = "P";
  std::string outputDevice = "LPT1:";
  std::string sides = "S";
  std::string pageNumbers = "N";
  std::string header;
  std::string footer;
};

extern PrintSettings printSettings;

void SetDefaultSettings();

// The border's panel text: its number in screen form followed by the character itself.
std::string BorderPanelText(std::int16_t borderGlyph);

// Writes every value and the paper-tray hint into the panel, light green on blue.
void ShowSettings();

}  // namespace quirtle
