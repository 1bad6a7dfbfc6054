#pragma once
// The write-only text channel to the printer port that printSettings.outputDevice names, with its
// print-column rule. A printed line is composed in memory and reaches the port in one write, so
// that a line which timed out can be composed and sent again from its first item.
#include <string>
#include <string_view>

#include "platform/output_device.h"
#include "shell/error_handler.h"

namespace quirtle {

// The one printer channel, open from the layout choice to the end of the job.
struct PrinterChannel {
  // Printable characters (code 32 and above) sent since the last carriage return; the next
  // character lands in column printColumn + 1.
  unsigned printColumn = 0;
  // The bytes of the line being composed, not yet sent.
  std::string line;
};

extern PrinterChannel printerChannel;

// Opens the port that printSettings.outputDevice names, under the error handler.
void OpenPrinterChannel();

// Closes the channel if open; a serial port sends its end-of-file byte first.
void ClosePrinterChannel();

// Closes the channel without failing and forgets it, as at power-on.
void ResetPrinterChannel();

// Adds text to the line being composed, counting its columns.
void SendText(std::string_view text);

// Advances to print column column (1-based) with blanks, ending the line first when the column
// is already passed.
void SendTab(int column);

// Adds carriage return and line feed; the column starts again at 0.
void EndLine();

// Sends printerStrings.resetString on its own, with no line end, under the error handler.
void SendReset();

// The page number as printed under a page: a blank and the digits when numbering is on, else
// nothing.
std::string PageNumberText(int page);

// Sends the composed line to the port in one write, raising the port's failure.
void SendComposedLine();

// Composes one printed line through compose (SendText, SendTab, EndLine) and sends it. A
// time-out composes and sends it again from its first item, from the column the line began in;
// whatever reached the port before the time-out stays sent.
template <class Compose>
void PrintLine(Compose&& compose) {
  const unsigned columnAtLineStart = printerChannel.printColumn;
  WithErrorHandler([&] {
    printerChannel.printColumn = columnAtLineStart;
    printerChannel.line.clear();
    compose();
    SendComposedLine();
  });
}

}  // namespace quirtle
