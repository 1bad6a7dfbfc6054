/*
 * Pairs pages from the two ends of the document towards its middle, first for all fronts and,
 * after the pause, for all backs in the same sheet order. The set-up string goes out with the
 * first front and the reset with the last back, so the two loops together form one printer job.
 */
#include "printing/pamphlet.h"

#include "printing/landscape_sheet.h"
#include "printing/print_step.h"
#include "shell/error_handler.h"
#include "shell/print_job.h"

namespace quirtle {

namespace {

constexpr int kTurnOverSeconds = 8;
constexpr ProgressPlace kSideOneProgress{13, 24, "pages"};
constexpr ProgressPlace kSideTwoProgress{16, 24, "pages"};

}  // namespace

void PrintPamphlet() {
  ShowPassTitle(13, "Printing side one");
  // Sheet i carries pages 4k - 2i + 2 and 2i - 1 on its front, 2i and 4k - 2i + 1 on its back.
  const int pageCount = printJob.pageCount;
  const int sheetsBound = pageCount / 2;
  // The two pages of a front add up to pageCount + 1: with 8 pages the fronts are 8 and 1, then 6
  // and 3.
  int frontLeftPage = pageCount;
  for (int frontRightPage = 1; frontRightPage <= sheetsBound; frontRightPage += 2) {
    PrintLandscapeSheet({.leftPage = frontLeftPage,
                         .rightPage = frontRightPage,
                         .withSetUp = frontRightPage == 1,
                         .endsWithReset = false,
                         .progress = kSideOneProgress,
                         .firstCounter = frontRightPage,
                         .secondCounter = frontLeftPage});
    frontLeftPage -= 2;
  }

  TurnOverPause(kTurnOverSeconds, TurnOverBell::kAfterColours);
  ShowSideTwoTitle();

  int backRightPage = pageCount - 1;
  // With 8 pages the backs are 2 and 7, then 4 and 5; the reset follows the second, as 4 * 2
  // reaches 8.
  for (int backLeftPage = 2; backLeftPage <= sheetsBound; backLeftPage += 2) {
    PrintLandscapeSheet({.leftPage = backLeftPage,
                         .rightPage = backRightPage,
                         .withSetUp = false,
                         .endsWithReset = backLeftPage * 2 >= pageCount,
                         .progress = kSideTwoProgress,
                         .firstCounter = backLeftPage,
                         .secondCounter = backRightPage});
    backRightPage -= 2;
  }
  EndJob();
}

}  // namespace quirtle
