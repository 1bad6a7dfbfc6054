/*
 * Turns the page count into a series of single-page prints, either straight through or as odd
 * pages, a pause and even pages. The first page printed carries the set-up string, and the reset
 * is left to the end of the job so that it cannot cut in between the sides.
 */
#include "printing/portrait.h"

#include "printing/portrait_page.h"
#include "printing/print_step.h"
#include "shell/error_handler.h"
#include "shell/print_job.h"

namespace quirtle {

namespace {

constexpr int kTurnOverSeconds = 5;

}  // namespace

void PrintPortraitSingle() {
  ShowPassTitle(13, "Printing single side");
  const int pageCount = printJob.pageCount;
  for (int page = 1; page <= pageCount; ++page) {
    // In a one-page job the same page gets both the set-up string and the reset.
    PrintPortraitPage({.page = page,
                       .withSetUp = page == 1,
                       .endsWithReset = page == pageCount,
                       .progress = {13, 27, "page"}});
  }
  EndJob();
}

void PrintPortraitDouble() {
  ShowPassTitle(13, "Printing side one");
  const int pageCount = printJob.pageCount;
  // Every front page is whole, the last one too: the reset comes only after the backs.
  for (int frontPage = 1; frontPage <= pageCount; frontPage += 2) {
    PrintPortraitPage({.page = frontPage,
                       .withSetUp = frontPage == 1,
                       .endsWithReset = false,
                       .progress = {13, 25, "page"}});
  }

  // With no pages both loops are skipped, but the pause still runs and Q still resets the printer.
  TurnOverPause(kTurnOverSeconds, TurnOverBell::kBeforeColours);
  ShowSideTwoTitle();

  for (int backPage = 2; backPage <= pageCount; backPage += 2) {
    PrintPortraitPage({.page = backPage,
                       .withSetUp = false,
                       .endsWithReset = backPage >= pageCount,
                       .progress = {16, 25, "Page"}});
  }
  EndJob();
}

}  // namespace quirtle
