#pragma once
// The printer's set-up sequence for the orientation in force (symbol set PC-8, Line Printer font,
// line spacing, vertical motion index) and the reset sequence that ends a print.
#include <string>

namespace quirtle {

struct PrinterStrings {
  std::string setupString;
  std::string resetString;
};

extern PrinterStrings printerStrings;

// Landscape commands when printSettings.orientation is exactly "L", portrait otherwise.
void BuildPrinterStrings();

}  // namespace quirtle
