/*
 * Builds the printer's escape sequences from the print settings into the shared printerStrings.
 * They stay as last built, so a changed orientation counts only after another call.
 */
#include "pages/printer_strings.h"

#include "settings/print_settings.h"

namespace quirtle {

PrinterStrings printerStrings;

namespace {
constexpr char kEscape = '\x1B';
}

void BuildPrinterStrings() {
  const bool landscape = printSettings.orientation == "L";
  const std::string orientationCommand = landscape ? "&l1O" : "&l0O";
  const std::string fontCommand = landscape ? "(sp16.66h8.5vsbT" : "(sp10h8vsbT";
  const std::string motionIndexCommand = landscape ? "&l5.0C" : "&l6.7C";
  printerStrings.setupString = kEscape + orientationCommand + kEscape + "(10U" + kEscape +
                               fontCommand + kEscape + "&l6D" + kEscape + motionIndexCommand;
  // Made a string first, since adding a char to a literal would move a pointer.
  printerStrings.resetString = std::string(1, kEscape) + "E";
}

}  // namespace quirtle
