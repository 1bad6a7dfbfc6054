#include "pages/layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pages/page_file.h"
#include "platform/script_host.h"
#include "shell/entry.h"
#include "shell/print_job.h"
#include "support/expected_print.h"
#include "support/print_fixture.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

enum class Pass { kNone, kPortraitSingle, kPortraitDouble, kOneSheet, kPamphlet, kTwoUp };

std::string ExpectedStream(Pass pass, const PrintLook& look, int pageCount) {
  std::vector<int> pages;
  for (int page = 1; page <= pageCount; ++page) pages.push_back(page);
  switch (pass) {
    case Pass::kNone:
      return "";
    case Pass::kPortraitSingle:
      return ExpectedPortraitRun(look, pages, true, true);
    case Pass::kPortraitDouble:
      return ExpectedPortraitDouble(look, pageCount);
    case Pass::kOneSheet:
      return ExpectedLandscapeRun(look, {{1, 2}}, true, true);
    case Pass::kPamphlet:
      return ExpectedPamphlet(look, pageCount);
    case Pass::kTwoUp:
      return ExpectedTwoUp(look, pageCount);
  }
  return "";
}

// Names the first printed line that differs, rather than two streams of many kilobytes.
void ExpectSameStream(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> expectedLines = PrintedLines(expected);
  const std::vector<std::string> actualLines = PrintedLines(actual);
  for (std::size_t i = 0; i < expectedLines.size() && i < actualLines.size(); ++i) {
    if (expectedLines[i] != actualLines[i]) {
      ADD_FAILURE() << "printed line " << i + 1 << " differs\n expected: " << expectedLines[i]
                    << "\n   actual: " << actualLines[i];
      return;
    }
  }
  EXPECT_EQ(expectedLines.size(), actualLines.size()) << "printed lines";
}

TEST(SelectLayout, EveryRowOfTheTablePrintsItsPass) {
  struct Case {
    std::string orientation;
    std::string sides;
    int pages;
    Pass pass;
    int pagesPrinted;
    std::string sidesAfter;
  };
  const Case cases[] = {
      {"P", "S", 0, Pass::kPortraitSingle, 0, "S"},
      {"P", "S", 1, Pass::kPortraitSingle, 1, "S"},
      {"P", "S", 3, Pass::kPortraitSingle, 3, "S"},
      {"P", "S", 5, Pass::kPortraitSingle, 5, "S"},
      {"P", "D", 1, Pass::kPortraitSingle, 1, "S"},
      {"P", "D", 0, Pass::kPortraitDouble, 0, "D"},
      {"P", "D", 2, Pass::kPortraitDouble, 2, "D"},
      {"P", "D", 3, Pass::kPortraitDouble, 4, "D"},
      {"P", "D", 4, Pass::kPortraitDouble, 4, "D"},
      {"P", "D", 5, Pass::kPortraitDouble, 6, "D"},
      {"L", "D", 1, Pass::kOneSheet, 2, "D"},
      {"L", "D", 3, Pass::kPamphlet, 4, "D"},
      {"L", "D", 4, Pass::kPamphlet, 4, "D"},
      {"L", "D", 5, Pass::kPamphlet, 8, "D"},
      {"L", "D", 8, Pass::kPamphlet, 8, "D"},
      {"L", "D", 12, Pass::kPamphlet, 12, "D"},
      {"L", "D", 2, Pass::kTwoUp, 2, "S"},
      {"L", "S", 0, Pass::kTwoUp, 0, "S"},
      {"L", "S", 1, Pass::kTwoUp, 2, "S"},
      {"L", "S", 2, Pass::kTwoUp, 2, "S"},
      {"L", "S", 3, Pass::kTwoUp, 4, "S"},
      {"L", "S", 4, Pass::kTwoUp, 4, "S"},
      {"L", "S", 5, Pass::kTwoUp, 6, "S"},
      {"L", "D", 0, Pass::kNone, 0, "D"},
      {"", "S", 3, Pass::kNone, 3, "S"},
      {"P", "", 3, Pass::kNone, 3, ""},
      {"L", "", 2, Pass::kNone, 2, ""},
      {"l", "s", 2, Pass::kNone, 2, "s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation \"" + c.orientation + "\", sides \"" + c.sides + "\", " +
                 std::to_string(c.pages) + " pages");
    TempDirectory directory;
    PrintSetUp print;
    print.orientation = c.orientation;
    print.sides = c.sides;
    print.pageCount = c.pages;
    const PrintOutcome outcome =
        RunPrint(print, [](ScriptHost& host) { host.keys.push_back(TurnOverAnswer()); });
    EXPECT_EQ(0, outcome.exitStatus);
    EXPECT_EQ(c.pagesPrinted, outcome.pageCount);
    EXPECT_EQ(c.sidesAfter, outcome.sides);
    ExpectSameStream(ExpectedStream(c.pass, outcome.look, c.pagesPrinted), outcome.printed);
    // The channel is opened before the choice, even when nothing is printed through it.
    EXPECT_TRUE(directory.Exists("lpt1.pcl"));
  }
}

TEST(PadToMultipleOfFour, AddsBlankPagesWithTheNextNumbers) {
  struct Case {
    int pages;
    int padded;
  };
  for (const Case c : {Case{0, 0}, Case{1, 4}, Case{4, 4}, Case{5, 8}, Case{7, 8}}) {
    SCOPED_TRACE(std::to_string(c.pages) + " pages");
    TempDirectory directory;
    ResetScriptHost();
    ResetMachine();
    printJob.pageCount = static_cast<std::int16_t>(c.pages);
    PadToMultipleOfFour();
    EXPECT_EQ(c.padded, printJob.pageCount);
    std::string blankPage;
    for (int line = 0; line < 66; ++line) blankPage += std::string(80, ' ') + "\r\n";
    for (int page = c.pages + 1; page <= c.padded; ++page) {
      EXPECT_EQ(blankPage, directory.Read(PageFileName(page))) << "page " << page;
    }
    EXPECT_FALSE(directory.Exists(PageFileName(c.padded + 1)));
  }
}

}  // namespace
}  // namespace quirtle::testing
