/*
 * Runs whole prints through the script host and checks which layout SelectLayout picks, how many
 * blank pages it adds and what reaches the printer file. ExpectedStream turns a case into the
 * bytes its pass should send; ExpectSheetsAndPrinterStrings checks the first test's output a
 * second way, by counting lines and looking for escapes. The last test prints nothing and calls
 * PadToMultipleOfFour directly. Each case makes its own TempDirectory before it runs.
 */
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

// pageCount is the count after padding, so blank pages added by the layout are part of the
// expected stream.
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
      // The one sheet pairs page 1 with page 2, the blank page that SelectLayout adds to a
      // one-page document.
      return ExpectedLandscapeRun(look, {{1, 2}}, true, true);
    case Pass::kPamphlet:
      return ExpectedPamphlet(look, pageCount);
    case Pass::kTwoUp:
      return ExpectedTwoUp(look, pageCount);
  }
  return "";
}

// Counted without the builders: every sheet is 72 lines and every portrait page 71, save the
// last of the job, which stops after its footer with the reset (70 lines, the last without a
// line end); the set-up string comes once, at the very start.
void ExpectSheetsAndPrinterStrings(Pass pass, const PrintLook& look, int pageCount,
                                   const std::string& printed) {
  if (pass == Pass::kNone || pageCount == 0) {
    EXPECT_EQ("", printed);
    return;
  }
  const bool portrait = pass == Pass::kPortraitSingle || pass == Pass::kPortraitDouble;
  const int linesPerSheet = portrait ? 71 : 72;
  const int sheets = portrait ? pageCount : pageCount / 2;
  const std::vector<std::string> lines = PrintedLines(printed);
  // Three portrait pages give 3 * 71 - 1 = 212 lines; a four-page pamphlet has two sheets and
  // gives 2 * 72 - 2 = 142.
  EXPECT_EQ(static_cast<std::size_t>(linesPerSheet * sheets - (portrait ? 1 : 2)), lines.size());
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    EXPECT_TRUE(lines[i].ends_with("\r\n")) << "line " << i + 1;
    // The set-up string may hold escapes, so on the first line the search begins after it; the
    // other lines before the last must hold none.
    EXPECT_EQ(std::string::npos, lines[i].find(kEscape, i == 0 ? look.setupString.size() : 0))
        << "line " << i + 1;
  }
  EXPECT_TRUE(printed.starts_with(look.setupString));
  EXPECT_TRUE(lines.back().ends_with(kResetString));
  // The first escape on the last line must stand two characters from its end, so the reset is the
  // only printer string there.
  EXPECT_EQ(lines.back().find(kEscape), lines.back().size() - 2);
}

// Besides the stream, each row checks two values SelectLayout can change: the page count, which
// grows by the blank pages, and sides, which becomes "S" when a two-sided choice is printed
// single-sided. Landscape two-sided pads 5 pages to 8 for a pamphlet, but prints 2 pages two-up
// and leaves "S".
TEST(SelectLayout, EveryRowOfTheTablePrintsItsPass) {
  struct Case {
    std::string orientation;
    std::string sides;
    int pages;
    Pass pass;
    int pagesPrinted;
    std::string sidesAfter;
  };
  // SelectLayout compares exactly, so empty or lower-case values match no layout, and neither does
  // landscape two-sided with 0 pages; such a job still ends normally.
  const Case cases[] = {
      {"P", "S", 0, Pass::kPortraitSingle, 0, "S"},
      {"P", "S", 1, Pass::kPortraitSingle, 1, "S"},
      {"P", "S", 2, Pass::kPortraitSingle, 2, "S"},
      {"P", "S", 3, Pass::kPortraitSingle, 3, "S"},
      {"P", "S", 4, Pass::kPortraitSingle, 4, "S"},
      {"P", "S", 5, Pass::kPortraitSingle, 5, "S"},
      {"P", "S", 8, Pass::kPortraitSingle, 8, "S"},
      {"P", "S", 12, Pass::kPortraitSingle, 12, "S"},
      {"P", "D", 0, Pass::kPortraitDouble, 0, "D"},
      {"P", "D", 1, Pass::kPortraitSingle, 1, "S"},
      {"P", "D", 2, Pass::kPortraitDouble, 2, "D"},
      {"P", "D", 3, Pass::kPortraitDouble, 4, "D"},
      {"P", "D", 4, Pass::kPortraitDouble, 4, "D"},
      {"P", "D", 5, Pass::kPortraitDouble, 6, "D"},
      {"P", "D", 8, Pass::kPortraitDouble, 8, "D"},
      {"P", "D", 12, Pass::kPortraitDouble, 12, "D"},
      {"L", "D", 0, Pass::kNone, 0, "D"},
      {"L", "D", 1, Pass::kOneSheet, 2, "D"},
      {"L", "D", 2, Pass::kTwoUp, 2, "S"},
      {"L", "D", 3, Pass::kPamphlet, 4, "D"},
      {"L", "D", 4, Pass::kPamphlet, 4, "D"},
      {"L", "D", 5, Pass::kPamphlet, 8, "D"},
      {"L", "D", 8, Pass::kPamphlet, 8, "D"},
      {"L", "D", 12, Pass::kPamphlet, 12, "D"},
      {"L", "S", 0, Pass::kTwoUp, 0, "S"},
      {"L", "S", 1, Pass::kTwoUp, 2, "S"},
      {"L", "S", 2, Pass::kTwoUp, 2, "S"},
      {"L", "S", 3, Pass::kTwoUp, 4, "S"},
      {"L", "S", 4, Pass::kTwoUp, 4, "S"},
      {"L", "S", 5, Pass::kTwoUp, 6, "S"},
      {"L", "S", 8, Pass::kTwoUp, 8, "S"},
      {"L", "S", 12, Pass::kTwoUp, 12, "S"},
      {"", "S", 3, Pass::kNone, 3, "S"},
      {"P", "", 3, Pass::kNone, 3, ""},
      {"L", "", 2, Pass::kNone, 2, ""},
      {"l", "s", 2, Pass::kNone, 2, "s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("orientation \"" + c.orientation + "\", sides \"" + c.sides + "\", " +
                 std::to_string(c.pages) + " pages");
    TempDirectory directory;
    const PrintSetUp print = Print(c.orientation, c.sides, c.pages);
    // An answer to the turn-over prompt is queued in every case, so the table need not say which
    // passes ask for it.
    const PrintOutcome outcome =
        RunPrint(print, [](ScriptHost& host) { host.keys.push_back(TurnOverAnswer()); });
    EXPECT_EQ(0, outcome.exitStatus);
    EXPECT_EQ(c.pagesPrinted, outcome.pageCount);
    EXPECT_EQ(c.sidesAfter, outcome.sides);
    ExpectSameStream(ExpectedStream(c.pass, outcome.look, c.pagesPrinted), outcome.printed);
    ExpectSheetsAndPrinterStrings(c.pass, outcome.look, c.pagesPrinted, outcome.printed);
    EXPECT_TRUE(outcome.documentPrinted);
    // The channel is opened before the choice, even when nothing is printed through it.
    EXPECT_TRUE(directory.Exists("lpt1.pcl"));
  }
}

// Crosses three looks with five layouts and compares whole streams, so a shift of one column
// fails. Every layout here except portrait single-sided has to add blank pages, so those are
// compared under each look too.
TEST(SelectLayout, HeadingFooterFrameAndNumberingStandInTheirColumnsInEveryPass) {
  struct Look {
    const char* name;
    std::string header;
    std::string footer;
    std::string pageNumbers;
    std::int16_t borderGlyph;
  };
  // Both long texts have 35 characters; the footer ends in a single F, which marks its last
  // column.
  const Look looks[] = {
      {"empty heading and footer, numbering off", "", "", "N", 255},
      {"longest heading and footer", std::string(35, 'H'), std::string(34, 'f') + "F", "Y", 219},
      {"numbering off under a single-line frame", "Heading", "Footer", "N", 214},
  };
  struct Layout {
    std::string orientation;
    std::string sides;
    int pages;
    Pass pass;
    int pagesPrinted;
  };
  const Layout layouts[] = {
      {"P", "S", 3, Pass::kPortraitSingle, 3}, {"P", "D", 3, Pass::kPortraitDouble, 4},
      {"L", "D", 1, Pass::kOneSheet, 2},       {"L", "D", 5, Pass::kPamphlet, 8},
      {"L", "S", 3, Pass::kTwoUp, 4},
  };
  for (const Look& look : looks) {
    for (const Layout& layout : layouts) {
      SCOPED_TRACE(std::string(look.name) + ", orientation " + layout.orientation + ", sides " +
                   layout.sides + ", " + std::to_string(layout.pages) + " pages");
      TempDirectory directory;
      PrintSetUp print = Print(layout.orientation, layout.sides, layout.pages);
      print.header = look.header;
      print.footer = look.footer;
      print.pageNumbers = look.pageNumbers;
      print.borderGlyph = look.borderGlyph;
      const PrintOutcome outcome =
          RunPrint(print, [](ScriptHost& host) { host.keys.push_back(TurnOverAnswer()); });
      EXPECT_EQ(0, outcome.exitStatus);
      ExpectSameStream(ExpectedStream(layout.pass, outcome.look, layout.pagesPrinted),
                       outcome.printed);
    }
  }
}

// The count is set by hand and no files exist for the pages it stands for, so only the added pages
// can be read back. From 5 the loop adds pages 6, 7 and 8; from 0 and 4 it adds none, zero being a
// multiple of 4.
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
    // A blank page file is 66 lines of 80 blanks, each with CR LF: 66 * 82 = 5,412 bytes.
    std::string blankPage;
    for (int line = 0; line < 66; ++line) blankPage += std::string(80, ' ') + "\r\n";
    for (int page = c.pages + 1; page <= c.padded; ++page) {
      EXPECT_EQ(blankPage, directory.Read(PageFileName(page))) << "page " << page;
    }
    // One page too many would leave a file with the next number.
    EXPECT_FALSE(directory.Exists(PageFileName(c.padded + 1)));
  }
}

}  // namespace
}  // namespace quirtle::testing
