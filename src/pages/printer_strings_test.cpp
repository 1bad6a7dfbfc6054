/*
 * Checks the sequences byte for byte against hexadecimal dumps, setting the global print settings
 * and rebuilding the global strings for each orientation.
 */
#include "pages/printer_strings.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "settings/print_settings.h"

namespace quirtle {
namespace {

// Bytes written as two-digit hexadecimal numbers separated by blanks.
std::string FromHex(const std::string& dump) {
  std::istringstream in(dump);
  std::string bytes;
  unsigned value = 0;
  while (in >> std::hex >> value) bytes += static_cast<char>(value);
  return bytes;
}

const std::string kPortraitSetup = FromHex(
    "1B 26 6C 30 4F 1B 28 31 30 55 1B 28 73 70 31 30 68 38 76 73 62 54 1B 26 6C 36 44 1B 26 6C "
    "36 2E 37 43");
const std::string kLandscapeSetup = FromHex(
    "1B 26 6C 31 4F 1B 28 31 30 55 1B 28 73 70 31 36 2E 36 36 68 38 2E 35 76 73 62 54 1B 26 6C "
    "36 44 1B 26 6C 35 2E 30 43");

TEST(PrinterStrings, SetupAndResetForEachOrientation) {
  struct Case {
    const char* orientation;
    const std::string& setup;
  };
  // An empty orientation takes the portrait branch, as does anything other than "L".
  const Case cases[] = {{"P", kPortraitSetup}, {"L", kLandscapeSetup}, {"", kPortraitSetup}};
  // Guards the dumps themselves: a byte lost in typing stops the test here.
  ASSERT_EQ(34u, kPortraitSetup.size());
  ASSERT_EQ(39u, kLandscapeSetup.size());
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("orientation \"") + c.orientation + "\"");
    printSettings = PrintSettings{};
    printSettings.orientation = c.orientation;
    // Old content shows that both strings are replaced, not appended to or left alone.
    printerStrings = PrinterStrings{{"stale"}, {"stale"}};
    BuildPrinterStrings();
    EXPECT_EQ(c.setup, printerStrings.setupString);
    EXPECT_EQ(FromHex("1B 45"), printerStrings.resetString);
  }
  // Other tests share these settings, so the defaults are put back.
  printSettings = PrintSettings{};
}

}  // namespace
}  // namespace quirtle
