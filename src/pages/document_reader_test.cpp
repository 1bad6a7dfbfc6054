/*
 * Checks how a document is cut into lines and laid out, by writing files and reading them back
 * through the document reader. One table pairs each document's bytes with the lines expected from
 * it, covering line ends, dropped codes, tabs, bells, the column limit and buffer edges. A second
 * test opens a document again without closing it first. The reader is one shared object, so the
 * tests read one document at a time.
 */
#include "pages/document_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/script_run.h"

namespace quirtle {
namespace {

struct Line {
  std::string shown;
  bool formFeed = false;
  std::int64_t bells = 0;
  bool operator==(const Line&) const = default;
};

// GoogleTest calls this when a comparison fails; the size makes blanks at the end of a line
// countable.
void PrintTo(const Line& line, std::ostream* out) {
  *out << '"' << line.shown << "\" (" << line.shown.size() << " columns)"
       << (line.formFeed ? " with form feed" : "") << ", bells " << line.bells;
}

std::vector<Line> ReadAll(const std::string& document) {
  testing::TempDirectory directory;
  directory.Write("doc.txt", document);
  OpenDocument("doc.txt");
  std::vector<Line> lines;
  // One DocumentLine serves all the reads, so text, bells or a form feed left over from the line
  // before would show up as a mismatch.
  DocumentLine line;
  while (ReadDocumentLine(line)) lines.push_back({line.shown, line.hasFormFeed, line.bells});
  CloseDocument();
  return lines;
}

std::string Xs(std::size_t count) {
  return std::string(count, 'x');
}

TEST(DocumentReader, ReadsLinesByTheReadingRule) {
  struct Case {
    const char* name;
    std::string document;
    std::vector<Line> lines;
  };
  // With 65,535 characters before it, the carriage return takes the last byte of the 65,536-byte
  // buffer, so the skipping of its line feed has to outlast a refill.
  const std::string kAtBufferEnd = Xs(kDocumentBufferBytes - 1);
  const Case cases[] = {
      {"empty document", "", {}},
      {"no empty line after a final CR LF", "one\r\ntwo\r\n", {{"one"}, {"two"}}},
      {"last line without CR", "one\r\ntwo", {{"one"}, {"two"}}},
      {"CR alone ends a line", "one\rtwo\r", {{"one"}, {"two"}}},
      {"empty lines", "\r\n\r\nx", {{""}, {""}, {"x"}}},
      {"LF alone ends a line", "one\ntwo\n\nthree", {{"one"}, {"two"}, {""}, {"three"}}},
      {"LF then CR are two line ends", "a\n\rb", {{"a"}, {""}, {"b"}}},
      {"code 0 dropped, also between CR and LF", std::string("a\0b\r\0\nc\0", 8), {{"ab"}, {"c"}}},
      {"only code 0", std::string("\0\0", 2), {}},
      {"code 26 ends the document", "one\r\ntw\x1Ao\r\nthree", {{"one"}, {"tw"}}},
      {"code 26 after the last line", "one\r\n\x1Amore\r\n", {{"one"}}},
      {"tab at the start", "\tx", {{"        x"}}},
      {"tab after 7 characters", "1234567\tx", {{"1234567 x"}}},
      {"tab after 8 characters", "12345678\tx", {{"12345678        x"}}},
      {"bells take no column", "a\ab\a", {{"ab", false, 2}}},
      {"characters the screen acts on become blanks",
       "a\vb\fc\x1c\x1d\x1e\x1f"
       "d\fe",
       {{"a b c"
         "    "
         "d e",
         true}}},
      {"kept to 160 columns", Xs(200), {{Xs(160)}}},
      {"tab reaching column 160", Xs(157) + "\ty", {{Xs(157) + "   "}}},
      {"bells beyond the kept columns are not shown", Xs(160) + "\a\a", {{Xs(160)}}},
      {"CR at the end of a buffer, LF at the start of the next",
       kAtBufferEnd + "\r\ny",
       {{Xs(160)}, {"y"}}},
      {"form feed far beyond the kept columns",
       Xs(3 << 20) + "\f" + Xs(10) + "\r\nnext",
       {{Xs(160), true}, {"next"}}},
      {"code 26 far beyond the kept columns", Xs(200000) + "\x1A\r\nnext", {{Xs(160)}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.lines, ReadAll(c.document));
  }
}

TEST(DocumentReader, ReopeningStartsAgainFromTheFirstLine) {
  testing::TempDirectory directory;
  directory.Write("doc.txt", "one\rtwo");
  DocumentLine line;
  OpenDocument("doc.txt");
  ASSERT_TRUE(ReadDocumentLine(line));
  // The last line has no line end: the physical end of the file finishes it, and the read after it
  // returns false.
  ASSERT_TRUE(ReadDocumentLine(line));
  ASSERT_FALSE(ReadDocumentLine(line));
  // The reads above have set ended and no CloseDocument came between, so OpenDocument itself has
  // to clear that state for the first line to come back.
  OpenDocument("doc.txt");
  ASSERT_TRUE(ReadDocumentLine(line));
  EXPECT_EQ("one", line.shown);
  CloseDocument();
}

}  // namespace
}  // namespace quirtle
