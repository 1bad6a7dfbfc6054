/*
 * Drives the printing of landscape sheets with two pages side by side, either for a whole document
 * or for a single sheet. Both functions show a title, describe each sheet to PrintLandscapeSheet
 * and finish with EndJob, which must not return.
 */
#include "printing/two_up.h"

#include "printing/landscape_sheet.h"
#include "printing/print_step.h"
#include "shell/error_handler.h"
#include "shell/print_job.h"

namespace quirtle {

void PrintTwoUp() {
  // The progress is at row 13 and the title two rows below it.
  ShowPassTitle(15, "Printing single side");
  const int pageCount = printJob.pageCount;
  // Five pages give the sheets 1-2, 3-4 and 5-6. Set-up goes with the first sheet, and the reset
  // with the sheet whose right page reaches or passes pageCount, here 6.
  for (int leftPage = 1; leftPage <= pageCount; leftPage += 2) {
    const int rightPage = leftPage + 1;
    PrintLandscapeSheet({.leftPage = leftPage,
                         .rightPage = rightPage,
                         .withSetUp = leftPage == 1,
                         .endsWithReset = rightPage >= pageCount,
                         .progress = {13, 27, "pages"},
                         .firstCounter = leftPage,
                         .secondCounter = rightPage});
  }
  EndJob();
}

void PrintOneSheet() {
  ShowPassTitle(13, "Printing side one.");
  PrintLandscapeSheet({.leftPage = 1,
                       .rightPage = 2,
                       .withSetUp = true,
                       .endsWithReset = true,
                       .progress = {13, 26, "Pages"},
                       .firstCounter = 1,
                       .secondCounter = 2});
  EndJob();
}

}  // namespace quirtle
