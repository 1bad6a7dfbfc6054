#pragma once
// The write-only text channel to the printer port that printSettings.outputDevice names.

namespace quirtle {

void OpenPrinterChannel();

// Closes the channel if open; a serial port sends its end-of-file byte first.
void ClosePrinterChannel();

void ResetPrinterChannel();

}  // namespace quirtle
