#pragma once
// What the printer should receive, built from the paper layout alone: which text stands in which
// column of which line. The program composes its lines by print-column arithmetic; these builders
// place text at columns, so the two only agree when the arithmetic lands where the paper says.
#include <string>
#include <vector>

namespace quirtle::testing {

inline constexpr char kEscape = '\x1b';
inline constexpr const char* kResetString =
    "\x1b"
    "E";

// The inputs a print lays out: the frame, the printer strings, heading, footer and numbering.
struct PrintLook {
  std::string top;
  std::string side;
  std::string bottom;
  std::string setupString;
  std::string header;
  std::string footer;
  bool pageNumbers = false;
  // Pages above this number are blank pages added to fill a sheet.
  int documentPages = 0;
};

// Line `line` (1 to 66) of fixture page `page`: a short text naming both, blanks to 80 columns.
std::string FixtureLine(int page, int line);

// The page file of fixture page `page`: 66 fixture lines, each followed by CR LF.
std::string FixturePageFile(int page);

// The 80 columns of line `line` of page `page` as printed: the fixture line, or blanks for an
// added blank page.
std::string PrintedPageLine(const PrintLook& look, int page, int line);

// One landscape sheet: 72 lines, or 70 ending with the reset.
std::string ExpectedLandscapeSheet(const PrintLook& look, int leftPage, int rightPage,
                                   bool withSetUp, bool endsWithReset);

// One portrait page: 71 lines, or 70 ending with the reset.
std::string ExpectedPortraitPage(const PrintLook& look, int page, bool withSetUp,
                                 bool endsWithReset);

// A pair of pages on one sheet, left then right.
struct SheetPages {
  int left;
  int right;
};

// Landscape sheets in printing order, the set-up on the first and the reset after the last when
// asked.
std::string ExpectedLandscapeRun(const PrintLook& look, const std::vector<SheetPages>& sheets,
                                 bool firstWithSetUp, bool lastEndsWithReset);

// The booklet's sheets of a page count that is a multiple of 4: fronts, then backs.
std::vector<SheetPages> BookletFronts(int pageCount);
std::vector<SheetPages> BookletBacks(int pageCount);

// The whole booklet as printed without interruption.
std::string ExpectedPamphlet(const PrintLook& look, int pageCount);

// Pages 1 and 2, 3 and 4, ... on one side, ending with the reset.
std::string ExpectedTwoUp(const PrintLook& look, int pageCount);

// Portrait pages in the order given, the set-up on the first and the reset after the last when
// asked.
std::string ExpectedPortraitRun(const PrintLook& look, const std::vector<int>& pages,
                                bool firstWithSetUp, bool lastEndsWithReset);

// Odd pages, then even pages, the last even page ending with the reset.
std::string ExpectedPortraitDouble(const PrintLook& look, int pageCount);

// The stream cut after each CR LF, for comparisons that name the first line that differs.
std::vector<std::string> PrintedLines(const std::string& stream);

}  // namespace quirtle::testing
