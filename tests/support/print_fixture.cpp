/*
 * Runs one print job in process and gathers what it left behind. RunPrint resets the script host,
 * lets the test prepare it, fills the global settings and job state, writes the page files and
 * calls SelectLayout. The job ends by an exception, and the result is then put together from the
 * globals, the script host and the port's file. The last helpers compare or shorten the printed
 * streams, both splitting them with PrintedLines.
 */
#include "support/print_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pages/layout.h"
#include "pages/page_file.h"
#include "pages/printer_strings.h"
#include "platform/failure.h"
#include "settings/border_set.h"
#include "settings/print_settings.h"
#include "shell/entry.h"
#include "shell/print_job.h"
#include "support/script_run.h"

namespace quirtle::testing {

ScopedEnvironment::ScopedEnvironment(std::string name, const std::string& value)
    : name_(std::move(name)) {
  // A variable that was not set leaves saved_ empty, which the destructor takes as the order to
  // remove it again; one set to an empty string is restored as such.
  if (const char* previous = std::getenv(name_.c_str())) saved_ = previous;
  if (value.empty()) {
    ::unsetenv(name_.c_str());
  } else {
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
}

ScopedEnvironment::~ScopedEnvironment() {
  if (saved_) {
    ::setenv(name_.c_str(), saved_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

PrintSetUp Print(const std::string& orientation, const std::string& sides, int pages,
                 const std::string& outputDevice) {
  PrintSetUp print;
  print.orientation = orientation;
  print.sides = sides;
  print.pageCount = pages;
  print.outputDevice = outputDevice;
  return print;
}

ScriptKey TurnOverAnswer(std::int16_t code) {
  return ScriptKey{code, 0, 1L << 40};
}

// The first four characters in lower case, with the colon and any line parameters dropped: "LPT1:"
// gives "lpt1.pcl" and kCom1 gives "com1.pcl".
std::string PortFile(const std::string& outputDevice) {
  std::string name;
  for (char c : outputDevice.substr(0, 4)) {
    name += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return name + ".pcl";
}

PrintOutcome RunPrint(const PrintSetUp& print, const std::function<void(ScriptHost&)>& setUp) {
  PrintOutcome outcome;
  ResetScriptHost();
  // The test's set-up has to come before the idle hook below, which copies whatever onIdle the
  // test installed and calls it after its own checks. Installed later, the test's hook would
  // replace this one and no message would be noticed.
  if (setUp) setUp(scriptHost);
  // The error window and the closing message are gone by the time the program exits.
  scriptHost.onIdle = [&outcome, testHook = scriptHost.onIdle] {
    // The row comes back padded with blanks to column 72, so the text is cut after its last
    // non-blank. Only the first error seen is kept.
    const std::string error = RowText(video, 14, 10, 72);
    if (outcome.errorText.empty() && error.starts_with("Error")) {
      outcome.errorText = error.substr(0, error.find_last_not_of(' ') + 1);
    }
    // Columns 6 to 22 are 17 cells, exactly the length of the message.
    if (!outcome.documentPrinted && RowText(video, 16, 6, 22) == "Document printed.") {
      outcome.documentPrinted = true;
      outcome.documentPrintedAttribute = AttributeAt(video, 16, 6);
    }
    if (testHook) testHook();
  };
  ResetMachine();
  printSettings.orientation = print.orientation;
  printSettings.sides = print.sides;
  printSettings.outputDevice = print.outputDevice;
  printSettings.pageNumbers = print.pageNumbers;
  printSettings.header = print.header;
  printSettings.footer = print.footer;
  printSettings.borderGlyph = print.borderGlyph;
  // Neither builder takes arguments, so the settings are stored before they are called.
  BuildBorderSet();
  BuildPrinterStrings();
  for (int page = 1; page <= print.pageCount; ++page) {
    std::ofstream(PageFileName(page), std::ios::binary) << FixturePageFile(page);
  }
  printJob.pageCount = static_cast<std::int16_t>(print.pageCount);
  // As pagination leaves it: the job's page files are deleted at its end.
  printJob.pageFilesCreated = print.pageCount > 0;

  // Taken before the job runs, so the expectation rests on the requested page count and the
  // freshly built strings, whatever the job changes later.
  outcome.look =
      PrintLook{borderSet.top, borderSet.side, borderSet.bottom,         printerStrings.setupString,
                print.header,  print.footer,   print.pageNumbers == "Y", print.pageCount};
  // Should SelectLayout simply return, exitStatus stays -1 and scriptExhausted false, which tells
  // that case from both exceptions.
  try {
    SelectLayout();
  } catch (const ProgramExit& exit) {
    outcome.exitStatus = exit.status;
  } catch (const ScriptExhausted&) {
    outcome.scriptExhausted = true;
  }
  std::ostringstream printed;
  // If the port's file was never created, nothing is inserted and printed stays empty.
  printed << std::ifstream(PortFile(print.outputDevice), std::ios::binary).rdbuf();
  outcome.printed = printed.str();
  outcome.pageCount = printJob.pageCount;
  outcome.sides = printSettings.sides;
  outcome.bells = scriptHost.bells;
  outcome.elapsedTicks = scriptHost.elapsedTicks;
  outcome.screensAtKeyWait = scriptHost.screensAtKeyWait;
  return outcome;
}

void ExpectSameStream(const std::string& expected, const std::string& actual) {
  const std::vector<std::string> expectedLines = PrintedLines(expected);
  const std::vector<std::string> actualLines = PrintedLines(actual);
  // Only the lines both streams have are compared here; when one stream is merely longer, the
  // count check at the end reports it.
  for (std::size_t i = 0; i < expectedLines.size() && i < actualLines.size(); ++i) {
    if (expectedLines[i] != actualLines[i]) {
      ADD_FAILURE() << "printed line " << i + 1 << " differs\n expected: " << expectedLines[i]
                    << "\n   actual: " << actualLines[i];
      return;
    }
  }
  EXPECT_EQ(expectedLines.size(), actualLines.size()) << "printed lines";
}

std::string FirstLines(const std::string& stream, std::size_t count) {
  std::string joined;
  const std::vector<std::string> lines = PrintedLines(stream);
  for (std::size_t i = 0; i < count && i < lines.size(); ++i) joined += lines[i];
  return joined;
}

}  // namespace quirtle::testing
