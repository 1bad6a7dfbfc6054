#include "pages/layout.h"

#include <cstdint>
#include <limits>
#include <string>

#include "pages/pagination.h"
#include "platform/failure.h"
#include "platform/text_output.h"
#include "printing/pamphlet.h"
#include "printing/portrait.h"
#include "printing/printer_channel.h"
#include "printing/two_up.h"
#include "settings/print_settings.h"
#include "shell/error_handler.h"
#include "shell/print_job.h"

namespace quirtle {

namespace {

// Blank page file number pageCount + 1. The page count is a 16-bit counter: a page past 32,767
// is an overflow, never a wrap to a negative count.
void AddBlankPage() {
  WithErrorHandler([] {
    if (printJob.pageCount == std::numeric_limits<std::int16_t>::max()) {
      throw RuntimeFailure{failure::kOverflow};
    }
    ++printJob.pageCount;
    WriteBlankPage();
  });
}

void MakePageCountEven() {
  if (printJob.pageCount % 2 != 0) AddBlankPage();
}

}  // namespace

void PadToMultipleOfFour() {
  while (printJob.pageCount % 4 != 0) AddBlankPage();
}

void SelectLayout() {
  ClosePaginationFiles();
  WriteLineAt(14, 32, std::string(41, ' '));
  // Opened before the choice, so that a job with no layout still ends with the channel closed.
  OpenPrinterChannel();

  const std::string& orientation = printSettings.orientation;
  std::string& sides = printSettings.sides;
  const int pageCount = printJob.pageCount;
  if (orientation == "P" && sides == "S") PrintPortraitSingle();
  if (orientation == "P" && sides == "D" && pageCount == 1) {
    sides = "S";
    PrintPortraitSingle();
  }
  if (orientation == "P" && sides == "D") {
    MakePageCountEven();
    PrintPortraitDouble();
  }
  if (orientation == "L" && sides == "D" && pageCount == 1) {
    AddBlankPage();
    PrintOneSheet();
  }
  if (orientation == "L" && sides == "D" && pageCount >= 3) {
    PadToMultipleOfFour();
    PrintPamphlet();
  }
  if (orientation == "L" && sides == "D" && pageCount == 2) {
    sides = "S";
    PrintTwoUp();
  }
  if (orientation == "L" && sides == "S") {
    MakePageCountEven();
    PrintTwoUp();
  }
  EndJob();
}

}  // namespace quirtle
