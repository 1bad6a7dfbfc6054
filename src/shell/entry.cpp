/*
 * Turns the command line into a document to print and runs the program through to its exit status.
 * A run first resets the shared state, then makes two names from the joined arguments and refuses
 * before the host is started when neither finds a file. The screen, the defaults and the menu then
 * run under two nested try levels: the inner one turns a run-time failure into an orderly end of
 * the job, the outer one turns the exceptions that leave the program into a status.
 */
#include "shell/entry.h"

#include "pages/pagination.h"
#include "pages/printer_strings.h"
#include "platform/dos_files.h"
#include "platform/failure.h"
#include "platform/host.h"
#include "platform/keyboard.h"
#include "platform/text_output.h"
#include "platform/video_memory.h"
#include "printing/printer_channel.h"
#include "settings/border_set.h"
#include "settings/print_settings.h"
#include "shell/error_handler.h"
#include "shell/main_screen.h"
#include "shell/print_job.h"

namespace quirtle {

PrintJob printJob;

std::string CommandTail(const std::vector<std::string>& arguments) {
  std::string tail;
  for (const std::string& argument : arguments) {
    if (!tail.empty()) tail += ' ';
    tail += argument;
  }
  return tail;
}

std::string NameFromTail(std::string_view tail, bool upperCase) {
  const std::size_t first = tail.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const std::size_t last = tail.find_last_not_of(' ');
  // last is a position, hence the + 1: for "  ab " first is 2 and last is 3, so two characters are
  // taken.
  std::string name(tail.substr(first, last - first + 1));
  if (upperCase) {
    for (char& c : name) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return name;
}

void ResetMachine() {
  ResetVideoMemory();
  ResetTextOutput();
  ResetKeyboard();
  ResetErrorHandler();
  ResetPagination();
  ResetPrinterChannel();
  printJob = PrintJob{};
  printSettings = PrintSettings{};
  borderSet = BorderSet{};
  printerStrings = PrinterStrings{};
}

namespace {

// Leaves nothing behind after a run that cannot finish its job normally.
void AbandonRun() {
  // A port that fails to close must not keep the page files from being closed and deleted.
  try {
    ClosePrinterChannel();
  } catch (const RuntimeFailure&) {
  }
  ClosePaginationFiles();
  // The pattern matches page files of any origin, so it runs only when this job has made some.
  if (printJob.pageFilesCreated) RunCommand("del *.qpx");
}

}  // namespace

int RunQuirtle(const std::vector<std::string>& arguments, std::ostream& errors) {
  ResetMachine();
  const std::string tail = CommandTail(arguments);
  printJob.documentName = NameFromTail(tail, true);
  // The name as typed is what exists on a file system that tells the cases apart; the
  // upper-cased one is tried too, as a name typed on the old system would be.
  printJob.documentPath = NameFromTail(tail, false);
  if (!printJob.documentPath.empty() && !FileExists(printJob.documentPath) &&
      FileExists(printJob.documentName)) {
    printJob.documentPath = printJob.documentName;
  }
  if (printJob.documentName.empty() || !FileExists(printJob.documentPath)) {
    errors << kRefusalText << '\n';
    return exit_status::kRefused;
  }

  int status = exit_status::kNormal;
  // Started only after the refusal check, so a refused run leaves the screen alone.
  HostStart();
  try {
    try {
      DrawMainScreen();
      SetDefaultSettings();
      MenuLoop();
    } catch (const RuntimeFailure& failure) {
      // Ends by throwing ProgramExit from inside this handler, which is why the outer try has to
      // enclose the inner one.
      EndJobAfterFailure(failure.code);
    }
  } catch (const ProgramExit& exit) {
    status = exit.status;
  } catch (const TerminationRequest& request) {
    AbandonRun();
    // The shell's way to report an end by signal: SIGTERM, 15, gives 143.
    status = 128 + request.signal;
  } catch (...) {
    AbandonRun();
    // The rethrow skips the HostStop below, so the host is stopped here first.
    HostStop();
    throw;
  }
  HostStop();
  return status;
}

}  // namespace quirtle
