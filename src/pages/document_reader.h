#pragma once
// The document as a stream of text lines, read through a fixed buffer. A line ends at carriage
// return (a line feed right after it is skipped) or at a line feed of its own; code 0 is dropped
// and code 26 ends the document. Each line is laid out from column 1 as the screen shows it, and
// only the columns the screen can show are kept, so a line of any length takes bounded memory.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quirtle {

// Layout columns kept of each line: rows 21 and 22 of the screen, the rows a line may fill.
inline constexpr int kShownColumns = 160;

// How much of the document one read from the file system brings in.
inline constexpr std::size_t kDocumentBufferBytes = 64 * 1024;

// One document line as it is shown and paginated.
struct DocumentLine {
  // Layout columns 1 up to kShownColumns: tabs expanded to blanks, bells taken out, and the
  // characters the screen would act on (form feed, line feed, carriage return, vertical tab,
  // codes 28 to 31) turned into blanks.
  std::string shown;
  // Bells met before the layout filled kShownColumns; each sounds when the line is shown.
  std::int64_t bells = 0;
  // True when the line held a form feed anywhere, however far beyond the kept columns.
  bool hasFormFeed = false;
};

// The open document and the part of it read ahead.
struct DocumentReader {
  // The open document, or -1.
  int descriptor = -1;
  // The bytes read ahead: those from position up to filled are still to be taken.
  std::array<char, kDocumentBufferBytes> buffer{};
  std::size_t position = 0;
  std::size_t filled = 0;
  // The physical end or an end-of-file character has been reached.
  bool ended = false;
  // The last line ended at a carriage return, so a line feed coming next belongs to it.
  bool skipLineFeed = false;
};

extern DocumentReader documentReader;

// Opens the document from its start, closing any document open before. Raises the failure code
// of the operating system's error.
void OpenDocument(const std::string& path);

// Reads the next line into line and returns true, or returns false at the end of the document.
// A read error raises its failure code.
bool ReadDocumentLine(DocumentLine& line);

// Closes the document if open; never fails, since nothing was written to it.
void CloseDocument();

}  // namespace quirtle
