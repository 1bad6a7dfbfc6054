#pragma once
// The page file being written: 66 lines of 80 characters, each followed by carriage return and
// line feed, kept in memory and written to the file in one piece once the page is whole.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quirtle {

// Lines of every page, blank ones included.
inline constexpr int kLinesPerPage = 66;
// Characters of every page-file line before its carriage return and line feed.
inline constexpr int kPageFileColumns = 80;
// Bytes of one page-file line with its carriage return and line feed.
inline constexpr std::size_t kPageLineBytes = kPageFileColumns + 2;
// Bytes of a whole page file: 5,412.
inline constexpr std::size_t kPageFileBytes = kLinesPerPage * kPageLineBytes;

// The one page file open for writing, and the lines of it not yet written.
struct PageFile {
  // The open file, or -1.
  int descriptor = -1;
  // The page's lines as they go into the file.
  std::array<char, kPageFileBytes> lines{};
  // Lines added to the page so far.
  int lineCount = 0;
  // Lines already written to the file.
  int linesWritten = 0;
};

extern PageFile pageFile;

// The page file's name: the page number's digits and ".qpx".
std::string PageFileName(int page);

// Raises failure 58 when the current directory already holds a file or symbolic link whose name
// matches *.qpx in either case: the end of the job deletes every such file, so a print must not
// start among files it did not make.
void RefuseExistingPageFiles();

// Creates page file number page; a name already taken, even by a symbolic link, is a failure and
// nothing is followed or replaced. Marks the job as one that has page files to delete.
void CreatePageFile(int page);

// Adds one line, cut or filled with blanks to 80 columns; the page is written once it holds 66.
void AppendPageLine(std::string_view text);

// Writes what is left of the page and closes the file, raising any failure of either.
void ClosePageFile();

// Closes the page file if open without writing anything more and without failing: for a job
// that is ending anyway, whose page files are about to be deleted.
void AbandonPageFile();

}  // namespace quirtle
