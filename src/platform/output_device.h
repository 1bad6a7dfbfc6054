#pragma once
// The printer ports LPT1:, LPT2:, COM1: and COM2: as write-only byte devices. Each port's target
// comes from QUIRTLE_LPT1, QUIRTLE_LPT2, QUIRTLE_COM1 or QUIRTLE_COM2: unset or empty is the file
// lpt1.pcl (and so on) in the current directory; otherwise a path (regular file created anew,
// character device, FIFO), tcp:HOST:PORT, or lp:QUEUE for the spooler.
#include <sys/types.h>
#include <string>
#include <string_view>

namespace quirtle {

// What the descriptor of an open device leads to, which decides how it is written and closed.
enum class OutputDeviceKind {
  kFile,
  kCharacterDevice,
  // A FIFO, or the pipe into a spooler: its reader may go away mid-print.
  kPipe,
  kSocket,
};

// The one open printer port.
struct OutputDevice {
  // Non-blocking and close-on-exec; -1 while closed.
  int descriptor = -1;
  OutputDeviceKind kind = OutputDeviceKind::kFile;
  // The spooler started for an lp: target, waited for when the device closes.
  pid_t spooler = -1;
  // COM1: and COM2: send the end-of-file byte when they close.
  bool serialPort = false;
  // A write that makes no progress for this long is a device time-out; set at open to the
  // port's own (1 s for a serial port, 10 s otherwise).
  int writeTimeoutMilliseconds = 10000;
  // A regular file on a parallel port takes the job in large writes rather than a line at a
  // time; nothing waits on such a file, so holding the bytes back changes only the cost.
  std::string held;
};

extern OutputDevice outputDevice;

// Opens the port named by the first five characters of a port setting ("LPT1:", ...).
// Failures are raised with the program's failure codes.
void OpenOutputDevice(std::string_view portSetting);

// Sends every byte, or raises the failure that stopped it (24 when the device stopped taking
// bytes within the time-out). What was sent before a failure stays sent. A regular file on a
// parallel port may receive the bytes as late as the close.
void WriteOutputDevice(std::string_view bytes);

// Closes the device if open; a serial port sends the end-of-file byte (26) first, a spooler is
// waited for and its exit status checked. The device counts as closed even when this fails.
void CloseOutputDevice();

// Whether a port is open.
bool OutputDeviceOpen();

}  // namespace quirtle
