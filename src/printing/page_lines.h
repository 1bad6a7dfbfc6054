#pragma once
// A page file being printed, read as text lines: a line ends at carriage return, a line feed
// right after it is skipped, code 0 is dropped and code 26 ends the file. The file is read
// whole when it is opened and closed at once, so no descriptor stays open while the page prints.
#include <cstddef>
#include <string>
#include <string_view>

namespace quirtle {

// The text of one page file and how far its lines have been read.
struct PageLines {
  std::string bytes;
  std::size_t position = 0;
};

// Reads page file number page into lines, replacing what they held; a file that cannot be
// opened or read raises its failure code (53 when it does not exist).
void OpenPageLines(PageLines& lines, int page);

// The next line of the page, without its line end; valid until the page is opened again.
// Reading past the last line is failure 62.
std::string_view NextPageLine(PageLines& lines);

}  // namespace quirtle
