#pragma once
// Pagination of the document into page files 1.qpx, 2.qpx, ...: 66 lines of 80 characters, each
// followed by carriage return and line feed, in the current directory.
#include <string>

namespace quirtle {

inline constexpr int kLinesPerPage = 66;
inline constexpr int kPageFileColumns = 80;

// The page file's name: the page number's digits and ".qpx".
std::string PageFileName(int page);

// Reads the document once, counting its lines on the screen; sets documentLines and pageCount.
void ScanDocument();

// Reads the document again and writes the page files, showing each line as it goes.
void BuildPageFiles();

// Creates page file pageCount holding 66 blank lines.
void WriteBlankPage();

// Closes the document and the page file being written, if open.
void ClosePaginationFiles();

void ResetPagination();

}  // namespace quirtle
