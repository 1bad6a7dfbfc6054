/*
 * Holds the shared printSettings, resets it to its defaults and paints it into the panel.
 * ShowSettings writes values at fixed cells without clearing them first, so a caller that shortens
 * a value must blank the old text.
 */
#include "settings/print_settings.h"

#include "platform/text_output.h"

namespace quirtle {

PrintSettings printSettings;

namespace {
constexpr int kValueForeground = 10;
constexpr int kPanelBackground = 1;
}  // namespace

void SetDefaultSettings() {
  printSettings = PrintSettings{};
}

std::string BorderPanelText(std::int16_t borderGlyph) {
  return ScreenNumber(borderGlyph) + static_cast<char>(borderGlyph & 0xFF);
}

void ShowSettings() {
  SetColors(kValueForeground, kPanelBackground);
  WriteLineAt(5, 28, BorderPanelText(printSettings.borderGlyph));
  WriteLineAt(5, 50, printSettings.orientation);
  // The panel shows just the port name: "COM1:9600,n,8,1,asc,lf,tb1024" appears as "COM1:".
  WriteLineAt(5, 63, printSettings.outputDevice.substr(0, 5));
  WriteLineAt(6, 29, printSettings.sides);
  WriteLineAt(6, 50, printSettings.pageNumbers);
  WriteLineAt(7, 29, printSettings.header);
  WriteLineAt(8, 29, printSettings.footer);
  // One blank after the shorter hint wipes the last letter of the longer one.
  WriteLineAt(3, 21, printSettings.sides == "S" ? "Use TOP paper tray. " : "Use REAR paper tray.");
}

}  // namespace quirtle
