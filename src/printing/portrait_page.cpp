/*
 * Prints one page file as a single column, sending each body line as it was read, with no side
 * borders. The file is loaded before the heading, so a missing page sends nothing of its own, and
 * the caller's flags pick the opening and the ending.
 */
#include "printing/portrait_page.h"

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

constexpr int kPageNumberColumn = 40;

// The text views in the body loop point into this buffer, so it must not be reopened before the
// last line is printed.
PageLines pageLines;

}  // namespace

void PrintPortraitPage(const PortraitPage& page) {
  WithErrorHandler([&] { OpenPageLines(pageLines, page.page); });

  PrintLine([&] {
    if (page.withSetUp) SendText(printerStrings.setupString);
    SendText(printSettings.header);
    EndLine();
  });
  PrintLine([] {
    SendText(borderSet.top);
    EndLine();
  });

  for (int line = 1; line <= kLinesPerPage; ++line) {
    // Testing before the line is fetched means an abort leaves only whole lines ahead of the
    // reset.
    if (AbortRequested()) AbortPrint();
    std::string_view text;
    WithErrorHandler([&] { text = NextPageLine(pageLines); });
    PrintLine([&] {
      SendText(text);
      EndLine();
    });
    SerialPace();
    ShowProgress(page.progress.row, page.progress.column,
                 PageProgressItems(page.progress.label, page.page, line));
  }

  PrintLine([] {
    SendText(borderSet.bottom);
    EndLine();
  });
  PrintLine([&] {
    SendText(printSettings.footer);
    SendTab(kPageNumberColumn);
    SendText(PageNumberText(page.page));
    if (!page.endsWithReset) EndLine();
  });
  if (page.endsWithReset) {
    SendReset();
    return;
  }
  PrintLine([] {
    SendText(" ");
    EndLine();
  });
}

}  // namespace quirtle
