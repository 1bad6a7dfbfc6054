#pragma once
// Pagination of the document into page files 1.qpx, 2.qpx, ...: 66 lines of 80 characters, each
// followed by carriage return and line feed, in the current directory.
#include "pages/page_file.h"

namespace quirtle {

// Reads the document once, counting its lines on the screen; sets documentLines and pageCount.
// A document whose lines or pages the job's 16-bit counters cannot count is failure 6, raised
// here, before any page file exists.
void ScanDocument();

// Reads the document again and writes the page files, showing each line as it goes. Every page
// file it makes is complete and closed when it returns.
void BuildPageFiles();

// Creates page file pageCount holding 66 blank lines.
void WriteBlankPage();

// Closes the document and the page file being written, if open; never fails.
void ClosePaginationFiles();

// Closes whatever pagination left open and forgets it, as at power-on.
void ResetPagination();

}  // namespace quirtle
