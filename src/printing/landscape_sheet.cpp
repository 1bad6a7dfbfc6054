/*
 * Prints one sheet by walking two page files in step, so that each body line on paper joins the
 * next line of the left page to the next line of the right. Both files are opened before the
 * heading goes out, and tab columns then place the right half of every framed line. The caller's
 * flags decide whether the set-up string opens the sheet and whether a reset closes it.
 */
#include "printing/landscape_sheet.h"

#include <string_view>

#include "pages/page_file.h"
#include "pages/printer_strings.h"
#include "printing/page_lines.h"
#include "printing/printer_channel.h"
#include "settings/border_set.h"
#include "settings/print_settings.h"
#include "shell/error_handler.h"

namespace quirtle {

namespace {

// Columns on paper: the left box spans 1 to 84, the right one 93 to 176.
constexpr int kLeftBoxRight = 84;
constexpr int kRightBoxLeft = 93;
constexpr int kRightBoxRight = 176;
// The set-up string's 34 counted characters push the first sheet's second heading this far.
constexpr int kSecondHeadingAfterSetUp = 127;
constexpr int kLeftPageNumber = 40;
constexpr int kRightPageNumber = 132;

// Each page needs its own read position, and the views printed below point into these buffers
// until the next sheet reopens them.
PageLines leftPageLines;
PageLines rightPageLines;

}  // namespace

void PrintLandscapeSheet(const LandscapeSheet& sheet) {
  // Opening both files first means that a missing page ends the job before this sheet's heading is
  // sent.
  WithErrorHandler([&] {
    OpenPageLines(leftPageLines, sheet.leftPage);
    OpenPageLines(rightPageLines, sheet.rightPage);
  });
  const std::string_view header = printSettings.header;
  const std::string_view footer = printSettings.footer;

  PrintLine([&] {
    if (sheet.withSetUp) SendText(printerStrings.setupString);
    SendText(header);
    // Tab columns count what the line already holds: 93 + 34 = 127 puts the second heading above
    // the right box.
    SendTab(sheet.withSetUp ? kSecondHeadingAfterSetUp : kRightBoxLeft);
    SendText(header);
    EndLine();
  });
  PrintLine([] {
    SendText(borderSet.top);
    SendTab(kRightBoxLeft);
    SendText(borderSet.top);
    EndLine();
  });

  for (int line = 1; line <= kLinesPerPage; ++line) {
    if (AbortRequested()) AbortPrint();
    std::string_view leftText;
    std::string_view rightText;
    // A page with fewer than 66 lines fails here, before any part of the joined line is sent.
    WithErrorHandler([&] {
      leftText = NextPageLine(leftPageLines);
      rightText = NextPageLine(rightPageLines);
    });
    PrintLine([&] {
      SendText(borderSet.side);
      SendText(" ");
      SendText(leftText);
      SendTab(kLeftBoxRight);
      SendText(borderSet.side);
      SendTab(kRightBoxLeft);
      SendText(borderSet.side);
      SendText(" ");
      SendText(rightText);
      SendTab(kRightBoxRight);
      SendText(borderSet.side);
      EndLine();
    });
    SerialPace();
    ShowProgress(
        sheet.progress.row, sheet.progress.column,
        SheetProgressItems(sheet.progress.label, sheet.firstCounter, sheet.secondCounter, line));
  }

  PrintLine([] {
    SendText(borderSet.bottom);
    SendTab(kRightBoxLeft);
    SendText(borderSet.bottom);
    EndLine();
  });
  PrintLine([&] {
    SendText(footer);
    SendTab(kLeftPageNumber);
    SendText(PageNumberText(sheet.leftPage));
    SendTab(kRightBoxLeft);
    SendText(footer);
    SendTab(kRightPageNumber);
    SendText(PageNumberText(sheet.rightPage));
    if (!sheet.endsWithReset) EndLine();
  });
  if (sheet.endsWithReset) {
    SendReset();
    return;
  }
  // Two blank lines bring the 70 lines so far (2 + 66 + 2) to 72, where the next sheet's heading
  // starts.
  for (int blankLine = 0; blankLine < 2; ++blankLine) {
    PrintLine([] {
      SendText(" ");
      EndLine();
    });
  }
}

}  // namespace quirtle
