/*
 * Builds printer lines in memory, tracks the print column each one has reached, and hands the
 * bytes to the output device. Text, tabs and line ends change the shared printerChannel, and
 * SendComposedLine then writes what it holds.
 */
#include "printing/printer_channel.h"

#include "pages/printer_strings.h"
#include "platform/failure.h"
#include "settings/print_settings.h"

namespace quirtle {

PrinterChannel printerChannel;

void OpenPrinterChannel() {
  WithErrorHandler([] { OpenOutputDevice(printSettings.outputDevice); });
  printerChannel = PrinterChannel{};
}

void ClosePrinterChannel() {
  // The state is cleared before the device closes, so it is gone even when the close fails.
  printerChannel.printColumn = 0;
  printerChannel.line.clear();
  CloseOutputDevice();
}

void ResetPrinterChannel() {
  try {
    CloseOutputDevice();
  } catch (const RuntimeFailure&) {
    // Whatever the last run left open is of no use to this one.
  }
  printerChannel = PrinterChannel{};
}

void SendText(std::string_view text) {
  printerChannel.line.append(text);
  for (const char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    if (code >= 32) {
      ++printerChannel.printColumn;
    } else if (code == 13) {
      printerChannel.printColumn = 0;
    } else if (code == 8 && printerChannel.printColumn > 0) {
      --printerChannel.printColumn;
    }
  }
}

void SendTab(int column) {
  const unsigned target = column > 1 ? static_cast<unsigned>(column - 1) : 0u;
  // After 45 characters a tab to column 40 has target 39, so the line ends and 39 blanks follow.
  // EndLine zeroes printColumn, which keeps the unsigned subtraction below from wrapping.
  if (printerChannel.printColumn > target) EndLine();
  printerChannel.line.append(target - printerChannel.printColumn, ' ');
  printerChannel.printColumn = target;
}

void EndLine() {
  printerChannel.line.append("\r\n");
  printerChannel.printColumn = 0;
}

void SendReset() {
  PrintLine([] { SendText(printerStrings.resetString); });
}

std::string PageNumberText(int page) {
  if (printSettings.pageNumbers != "Y") return {};
  return " " + std::to_string(page);
}

void SendComposedLine() {
  WriteOutputDevice(printerChannel.line);
}

}  // namespace quirtle
