/*
 * Builds the bytes a printer should receive as plain strings, in layers. PaperLine puts pieces at
 * paper columns, the sheet and page builders stack such lines into one side of paper, and the run
 * builders join sides in printing order. Set-up and reset travel down as flags, so a job made of
 * two runs, fronts then backs, can open with one and close with the other. PrintedLines works the
 * other way, cutting a stream into lines for comparison. No state is shared between calls.
 */
#include "support/expected_print.h"

#include <stdexcept>

namespace quirtle::testing {

namespace {

// A printed line put together by the columns its pieces start in (1-based, on paper).
class PaperLine {
 public:
  // Places text so that its first character stands in the column; the line must not have
  // reached that column yet.
  PaperLine& At(int column, const std::string& text) {
    const auto start = static_cast<std::size_t>(column - 1);
    // Text of exactly start bytes passes, so pieces may touch: a two-byte side at column 1 is
    // followed directly by text at column 3. Longer text throws, which also keeps the resize below
    // from cutting anything.
    if (text_.size() > start) throw std::logic_error("text placed over earlier text");
    text_.resize(start, ' ');
    text_ += text;
    return *this;
  }
  // Blanks up to and including the column.
  PaperLine& BlankTo(int column) {
    // Without this test, resize would shorten a line already past the column.
    if (text_.size() < static_cast<std::size_t>(column))
      text_.resize(static_cast<std::size_t>(column), ' ');
    return *this;
  }
  // The reference is into this object, so a caller working on a temporary PaperLine must use it
  // within the same expression.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

// PrintedLines steps over this by a fixed two bytes, so its length must stay 2.
constexpr const char* kLineEnd = "\r\n";

// The leading blank takes the column the text is placed at: placed at 40, the digits start at 41.
// Added blank pages are numbered too, since documentPages is not consulted.
std::string NumberText(const PrintLook& look, int page) {
  return look.pageNumbers ? " " + std::to_string(page) : "";
}

}  // namespace

std::string FixtureLine(int page, int line) {
  std::string text = "page " + std::to_string(page) + " line " + std::to_string(line) + " ~";
  // A character at column 80, so that a line cut short shows.
  text.resize(79, '.');
  return text + "|";
}

std::string FixturePageFile(int page) {
  std::string file;
  for (int line = 1; line <= 66; ++line) file += FixtureLine(page, line) + kLineEnd;
  return file;
}

std::string PrintedPageLine(const PrintLook& look, int page, int line) {
  return page <= look.documentPages ? FixtureLine(page, line) : std::string(80, ' ');
}

std::string ExpectedLandscapeSheet(const PrintLook& look, int leftPage, int rightPage,
                                   bool withSetUp, bool endsWithReset) {
  std::string sheet;
  // The set-up sequence prints nothing, so on paper the headings stand where they always do.
  sheet += (withSetUp ? look.setupString : "") +
           PaperLine().At(1, look.header).BlankTo(92).At(93, look.header).text() + kLineEnd;
  sheet += PaperLine().At(1, look.top).At(93, look.top).text() + kLineEnd;
  for (int line = 1; line <= 66; ++line) {
    // The right half is the left one moved by 92 columns: 1, 3 and 84 become 93, 95 and 176.
    sheet += PaperLine()
                 .At(1, look.side)
                 .At(3, PrintedPageLine(look, leftPage, line))
                 .At(84, look.side)
                 .At(93, look.side)
                 .At(95, PrintedPageLine(look, rightPage, line))
                 .At(176, look.side)
                 .text() +
             kLineEnd;
  }
  sheet += PaperLine().At(1, look.bottom).At(93, look.bottom).text() + kLineEnd;
  // An empty number still pads the line, and a footer longer than 39 bytes throws even with
  // numbering off.
  sheet += PaperLine()
               .At(1, look.footer)
               .BlankTo(39)
               .At(40, NumberText(look, leftPage))
               .BlankTo(92)
               .At(93, look.footer)
               .BlankTo(131)
               .At(132, NumberText(look, rightPage))
               .text();
  if (endsWithReset) return sheet + kResetString;
  // The first line end closes the footer line; the other two close lines of a single blank.
  return sheet + kLineEnd + " " + kLineEnd + " " + kLineEnd;
}

std::string ExpectedPortraitPage(const PrintLook& look, int page, bool withSetUp,
                                 bool endsWithReset) {
  // The header is appended without PaperLine, so its length is not checked here.
  std::string text = (withSetUp ? look.setupString : "") + look.header + kLineEnd;
  text += look.top + kLineEnd;
  for (int line = 1; line <= 66; ++line) text += PrintedPageLine(look, page, line) + kLineEnd;
  text += look.bottom + kLineEnd;
  text += PaperLine().At(1, look.footer).BlankTo(39).At(40, NumberText(look, page)).text();
  if (endsWithReset) return text + kResetString;
  return text + kLineEnd + " " + kLineEnd;
}

std::string ExpectedLandscapeRun(const PrintLook& look, const std::vector<SheetPages>& sheets,
                                 bool firstWithSetUp, bool lastEndsWithReset) {
  std::string stream;
  for (std::size_t i = 0; i < sheets.size(); ++i) {
    stream +=
        ExpectedLandscapeSheet(look, sheets[i].left, sheets[i].right, firstWithSetUp && i == 0,
                               lastEndsWithReset && i + 1 == sheets.size());
  }
  return stream;
}

// The two pages of a sheet add up to pageCount + 1: 8 pages give 8|1, then 6|3.
std::vector<SheetPages> BookletFronts(int pageCount) {
  std::vector<SheetPages> sheets;
  for (int i = 1; i <= pageCount / 4; ++i) sheets.push_back({pageCount - 2 * i + 2, 2 * i - 1});
  return sheets;
}

// Same sheet order as the fronts: 8 pages give 2|7 behind 8|1, then 4|5 behind 6|3.
std::vector<SheetPages> BookletBacks(int pageCount) {
  std::vector<SheetPages> sheets;
  for (int i = 1; i <= pageCount / 4; ++i) sheets.push_back({2 * i, pageCount - 2 * i + 1});
  return sheets;
}

std::string ExpectedPamphlet(const PrintLook& look, int pageCount) {
  return ExpectedLandscapeRun(look, BookletFronts(pageCount), true, false) +
         ExpectedLandscapeRun(look, BookletBacks(pageCount), false, true);
}

// An odd count still fills the last sheet: 3 pages give 1|2 and 3|4, where page 4 is blank if
// documentPages is 3.
std::string ExpectedTwoUp(const PrintLook& look, int pageCount) {
  std::vector<SheetPages> sheets;
  for (int left = 1; left <= pageCount; left += 2) sheets.push_back({left, left + 1});
  return ExpectedLandscapeRun(look, sheets, true, true);
}

std::string ExpectedPortraitRun(const PrintLook& look, const std::vector<int>& pages,
                                bool firstWithSetUp, bool lastEndsWithReset) {
  std::string stream;
  for (std::size_t i = 0; i < pages.size(); ++i) {
    stream += ExpectedPortraitPage(look, pages[i], firstWithSetUp && i == 0,
                                   lastEndsWithReset && i + 1 == pages.size());
  }
  return stream;
}

std::string ExpectedPortraitDouble(const PrintLook& look, int pageCount) {
  std::vector<int> fronts;
  std::vector<int> backs;
  for (int page = 1; page <= pageCount; ++page) (page % 2 == 1 ? fronts : backs).push_back(page);
  return ExpectedPortraitRun(look, fronts, true, false) +
         ExpectedPortraitRun(look, backs, false, true);
}

// Each entry keeps its CR LF, and a tail without one, such as a footer with the reset, becomes the
// last entry. Two portrait pages ending with the reset thus give 71 + 70 = 141 entries. An empty
// stream gives none.
std::vector<std::string> PrintedLines(const std::string& stream) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < stream.size()) {
    const std::size_t end = stream.find(kLineEnd, start);
    if (end == std::string::npos) {
      lines.push_back(stream.substr(start));
      break;
    }
    lines.push_back(stream.substr(start, end + 2 - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace quirtle::testing
