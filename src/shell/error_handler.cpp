/*
 * Decides what a run-time failure does to the job: a device time-out may be tried again, while
 * other failures show a window and end the job. Ending the job does not return; it tidies up and
 * throws ProgramExit, which carries the exit status to the program entry. A failure met during the
 * ending starts the ending over, and a counter in file-wide state keeps that from going on for
 * ever.
 */
#include "shell/error_handler.h"

#include "pages/pagination.h"
#include "pages/printer_strings.h"
#include "platform/bios_video.h"
#include "platform/dos_files.h"
#include "platform/text_output.h"
#include "printing/printer_channel.h"
#include "screen/primitives.h"
#include "screen/windmake.h"
#include "settings/border_set.h"
#include "settings/print_settings.h"
#include "shell/print_job.h"

namespace quirtle {

namespace {

struct ErrorHandlerState {
  // Failures met while the job was already ending; past a few the end goes on without them.
  int failuresWhileEnding = 0;
};

ErrorHandlerState errorHandlerState;

constexpr int kFailuresWhileEndingLimit = 3;

void ShowErrorWindow(std::int16_t code) {
  WindowArguments window{13, 5, 16, 72, 4, 7, 0, 0, 1, ""};
  MakeWindow(window);
  SetColors(12, 0);
  WriteLineAt(14, 10, "Error encountered.  Error number " + ScreenNumber(code));
  Bell();
  WaitSeconds(1);
  Bell();
  WaitSeconds(4);
}

void CloseAllFiles() {
  ClosePaginationFiles();
  ClosePrinterChannel();
}

[[noreturn]] void RunEndOfJob() {
  ScrollRegion(13, 5, 16, 72, 0);
  if (printJob.endedByError == 0) {
    Bell();
    WriteLineAt(16, 6, "Document printed.");
  }
  const int status = printJob.endedByError != 0 ? exit_status::kEndedByError : exit_status::kNormal;
  const bool deletePageFiles = printJob.pageFilesCreated;
  CloseAllFiles();
  WaitSeconds(2);
  // Comes after CloseAllFiles, so that no page file is still open when it is deleted.
  if (deletePageFiles) RunCommand("del *.qpx");
  SetColors(7, 0);
  ClearScreen();
  throw ProgramExit{status};
}

}  // namespace

void ResetErrorHandler() {
  errorHandlerState = ErrorHandlerState{};
}

void HandleError(std::int16_t code) {
  if (code == failure::kDeviceTimeout) {
    ++printJob.timeoutRetries;
    // Counted before the test: with a limit of 5, five time-outs return for another try and the
    // sixth ends the job. The count covers the whole print, not one operation, and StartPrintJob
    // sets it back to 0.
    if (printJob.timeoutRetries <= kTimeoutRetryLimit) return;
  }
  EndJobAfterFailure(code);
}

void EndJobAfterFailure(std::int16_t code) {
  try {
    ShowErrorWindow(code);
  } catch (const RuntimeFailure&) {
    // A screen that fails while showing a failure has nothing more to show.
  }
  // Must be set before EndJob, which otherwise reports the document as printed and leaves with the
  // normal status.
  printJob.endedByError = 1;
  EndJob();
}

void EndJob() {
  for (;;) {
    try {
      RunEndOfJob();
    } catch (const RuntimeFailure& failure) {
      printJob.endedByError = 1;
      // With a limit of 3, three failures each show the window and start the ending again; the
      // fourth skips the closing and the waits and leaves directly.
      if (++errorHandlerState.failuresWhileEnding > kFailuresWhileEndingLimit) {
        if (printJob.pageFilesCreated) RunCommand("del *.qpx");
        SetColors(7, 0);
        ClearScreen();
        throw ProgramExit{exit_status::kEndedByError};
      }
      // A failure of the window itself is dropped without being counted, and the loop tries the
      // ending again.
      try {
        ShowErrorWindow(failure.code);
      } catch (const RuntimeFailure&) {
      }
    }
  }
}

}  // namespace quirtle
