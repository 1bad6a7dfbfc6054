#include "pages/pagination.h"

#include <cstdint>
#include <limits>

#include "pages/document_reader.h"
#include "platform/bios_video.h"
#include "platform/failure.h"
#include "platform/host.h"
#include "platform/text_output.h"
#include "screen/primitives.h"
#include "shell/print_job.h"

namespace quirtle {

namespace {

constexpr int kCounterLimit = std::numeric_limits<std::int16_t>::max();

// The line being paginated; kept between lines so that its text keeps its capacity.
DocumentLine documentLine;

// The job's counters are 16-bit: one past 32,767 is an overflow, never a wrap.
std::int16_t CountedOn(std::int16_t value) {
  if (value == kCounterLimit) throw RuntimeFailure{failure::kOverflow};
  return static_cast<std::int16_t>(value + 1);
}

void StartNextPage() {
  ClosePageFile();
  printJob.pagesBuilt = CountedOn(printJob.pagesBuilt);
  printJob.lineInPage = 1;
  CreatePageFile(printJob.pagesBuilt);
  printJob.pageCount = printJob.pagesBuilt;
}

void FillPageWithBlankLines() {
  while (printJob.lineInPage < kLinesPerPage) {
    AppendPageLine("");
    ++printJob.lineInPage;
  }
}

void ShowLine(const DocumentLine& line) {
  ScrollRegion(20, 1, 22, 80, 1);
  SetColors(13, 0);
  // Row 21 may still hold the continuation of a long line before; what row 21 shows, and so the
  // page-file line, must be this line's own columns.
  BiosScrollUp(21, 1, 22, 80, 0, textOutput.attribute);
  WriteLineAt(21, 1, line.shown);
  for (std::int64_t bell = 0; bell < line.bells; ++bell) Bell();
}

void ShowProgress() {
  SetColors(7, 0);
  WriteLineAt(14, 19,
              ScreenNumber(printJob.pagesBuilt) + "- Line" + ScreenNumber(printJob.lineInPage));
}

}  // namespace

void ScanDocument() {
  SetColors(7, 0);
  WriteLineAt(13, 6, "Scanning Document.");
  OpenDocument(printJob.documentPath);
  // The pages that building will make, form feeds included, so that a document with more pages
  // than the counters hold fails here rather than after thousands of page files.
  int pagesNeeded = 1;
  int linesOnPage = 0;
  while (ReadDocumentLine(documentLine)) {
    printJob.documentLines = CountedOn(printJob.documentLines);
    if (++linesOnPage > kLinesPerPage) {
      ++pagesNeeded;
      linesOnPage = 1;
    }
    if (documentLine.hasFormFeed) {
      ++pagesNeeded;
      linesOnPage = 1;
    }
    if (pagesNeeded > kCounterLimit) throw RuntimeFailure{failure::kOverflow};
    WriteLineAt(13, 26, ScreenNumber(printJob.documentLines));
    HostPresent();
  }
  printJob.pageCount = static_cast<std::int16_t>(printJob.documentLines / kLinesPerPage +
                                                 (printJob.documentLines % kLinesPerPage != 0));
  CloseDocument();
}

void BuildPageFiles() {
  WriteLineAt(14, 6, "Building page");
  OpenDocument(printJob.documentPath);
  RefuseExistingPageFiles();
  printJob.pagesBuilt = 1;
  CreatePageFile(printJob.pagesBuilt);
  std::string pageLine;
  while (ReadDocumentLine(documentLine)) {
    printJob.lineInPage = CountedOn(printJob.lineInPage);
    if (printJob.lineInPage > kLinesPerPage) StartNextPage();
    if (documentLine.hasFormFeed) {
      --printJob.lineInPage;
      FillPageWithBlankLines();
      StartNextPage();
    }
    ShowLine(documentLine);
    pageLine.assign(kPageFileColumns, ' ');
    ReadScreenText(21, 1, kPageFileColumns, pageLine);
    AppendPageLine(pageLine);
    ShowProgress();
    HostPresent();
  }
  if (printJob.lineInPage > 0) FillPageWithBlankLines();
  // Counted from the pages made, so that page files 1 to pageCount exist even when the document
  // changed since it was scanned.
  printJob.pageCount = printJob.lineInPage == 0 ? std::int16_t{0} : printJob.pagesBuilt;
  ClosePageFile();
  CloseDocument();
}

void WriteBlankPage() {
  ClosePaginationFiles();
  CreatePageFile(printJob.pageCount);
  for (int line = 0; line < kLinesPerPage; ++line) AppendPageLine("");
  ClosePageFile();
}

void ClosePaginationFiles() {
  CloseDocument();
  AbandonPageFile();
}

void ResetPagination() {
  ClosePaginationFiles();
}

}  // namespace quirtle
