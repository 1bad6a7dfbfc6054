#include "printing/printer_channel.h"

namespace quirtle {

void OpenPrinterChannel() {}
void ClosePrinterChannel() {}
void ResetPrinterChannel() {}

}  // namespace quirtle
