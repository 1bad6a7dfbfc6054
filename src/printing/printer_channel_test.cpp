/*
 * Checks the printer channel at two levels. The first test calls the channel operations directly
 * and compares the composed bytes and the column. The others run whole print jobs whose port is
 * redirected, through an environment variable, to a local socket, a small shell script or a target
 * that cannot be opened. They compare what arrived with the expected print stream, and check the
 * exit status, the error text and the files left in the temporary directory.
 */
#include "printing/printer_channel.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/failure.h"
#include "platform/script_host.h"
#include "support/expected_print.h"
#include "support/print_fixture.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

std::string ErrorText(std::int16_t code) {
  return "Error encountered.  Error number  " + std::to_string(code);
}

// A network printer on 127.0.0.1 at a port of the system's choosing, taking one connection and
// keeping everything that arrives on it until the sender closes.
class NetworkPrinter {
 public:
  // The address is left at port 0, so the system picks a free one and getsockname has to read it
  // back. Listening starts before the thread does, so a connection made right after construction
  // is queued even if accept has not been reached yet.
  NetworkPrinter() {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) < 0 ||
        ::listen(listener_, 1) < 0) {
      ADD_FAILURE() << "no listening socket";
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Receive(); });
  }
  ~NetworkPrinter() {
    // Lets the thread leave accept when the program never connected.
    ::shutdown(listener_, SHUT_RDWR);
    // A thread that is still joinable when its std::thread is destroyed ends the process, so the
    // join must come before the members go. It is skipped when Received has already joined.
    if (thread_.joinable()) thread_.join();
    ::close(listener_);
  }
  NetworkPrinter(const NetworkPrinter&) = delete;
  NetworkPrinter& operator=(const NetworkPrinter&) = delete;

  std::string Target() const { return "tcp:127.0.0.1:" + std::to_string(port_); }
  // Everything received; waits for the connection to end.
  const std::string& Received() {
    // The receiving thread writes received_ without a lock, so the join is what makes reading it
    // sound. It returns once the sender has closed, so call this after a run that has connected
    // and ended.
    if (thread_.joinable()) thread_.join();
    return received_;
  }

 private:
  void Receive() {
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(connection, buffer, sizeof buffer);
      // A signal can interrupt the read without ending the stream, so the read is tried again. A
      // result of 0 means that the sender has closed.
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      received_.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(connection);
  }

  int listener_ = -1;
  int port_ = 0;
  std::string received_;
  std::thread thread_;
};

// The column rule on its own: what each sequence of channel operations composes, and the column
// it leaves the channel in.
TEST(PrinterChannel, OnlyPrintableCharactersTakeAColumnAndAdvancesPadOrEndTheLine) {
  struct Step {
    enum { kText, kTab, kEnd } operation;
    std::string text;
    int column = 0;
  };
  // The steps run in order on an empty channel. The column is the count of columns used, so a tab
  // to column 40 leaves 39.
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string composed;
    unsigned column;
  };
  const std::string text45(45, 'x');
  const std::string text92(92, 'y');
  const Case cases[] = {
      {"advance past the column ends the line first",
       {{Step::kText, text45}, {Step::kTab, "", 40}},
       text45 + "\r\n" + std::string(39, ' '),
       39},
      {"advance to the column reached sends nothing",
       {{Step::kText, text92}, {Step::kTab, "", 93}},
       text92,
       92},
      {"escape takes no column, the letters after it do",
       {{Step::kText, "\x1b&l1O"}, {Step::kTab, "", 10}},
       "\x1b&l1O" + std::string(5, ' '),
       9},
      {"carriage return starts the count again",
       {{Step::kText, "abc\rde"}, {Step::kTab, "", 5}},
       "abc\rde  ",
       4},
      {"backspace takes one back, never below 0",
       {{Step::kText, "\b\bab\b"}, {Step::kTab, "", 4}},
       "\b\bab\b  ",
       3},
      {"line end",
       {{Step::kText, "abc"}, {Step::kEnd, "", 0}, {Step::kTab, "", 3}},
       "abc\r\n  ",
       2},
      {"advance to column 1 at the start of a line", {{Step::kTab, "", 1}}, "", 0},
      {"bytes of 128 and above are printable",
       {{Step::kText, "\xc9\xcd\xbb"}, {Step::kTab, "", 5}},
       "\xc9\xcd\xbb ",
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The channel is global, so each case starts from a fresh one, and the last one is cleared
    // after the loop for the tests that follow.
    printerChannel = PrinterChannel{};
    for (const Step& step : c.steps) {
      if (step.operation == Step::kText) SendText(step.text);
      if (step.operation == Step::kTab) SendTab(step.column);
      if (step.operation == Step::kEnd) EndLine();
    }
    EXPECT_EQ(c.composed, printerChannel.line);
    EXPECT_EQ(c.column, printerChannel.printColumn);
  }
  printerChannel = PrinterChannel{};
}

TEST(PrinterChannelRun, NetworkPrinterReceivesExactlyThePrintedStream) {
  struct Case {
    PrintSetUp print;
    const char* variable;
    std::string afterClose;
  };
  // The serial case expects one more byte after the print stream, sent when the port closes; the
  // parallel case expects none.
  const Case cases[] = {
      {Print("L", "D", 8, "LPT1:"), "QUIRTLE_LPT1", ""},
      {Print("P", "S", 3, kCom2), "QUIRTLE_COM2", "\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable);
    TempDirectory directory;
    NetworkPrinter printer;
    // The target names the port this case's printer was given, so the printer must exist before
    // the variable is set and the job runs.
    const ScopedEnvironment target(c.variable, printer.Target());
    const PrintOutcome outcome =
        RunPrint(c.print, [](ScriptHost& host) { host.keys.push_back(TurnOverAnswer()); });
    EXPECT_EQ(exit_status::kNormal, outcome.exitStatus);
    EXPECT_EQ("", outcome.errorText);
    const std::string expected = c.print.orientation == "L"
                                     ? ExpectedPamphlet(outcome.look, c.print.pageCount)
                                     : ExpectedPortraitRun(outcome.look, {1, 2, 3}, true, true);
    // Received waits for the connection to end, so the bytes sent during the close are part of the
    // comparison.
    ExpectSameStream(expected + c.afterClose, printer.Received());
    // Nothing went to the port's default file.
    EXPECT_EQ(std::vector<std::string>{}, directory.Entries());
  }
}

// A stand-in spooler that keeps its arguments, one a line, and its standard input, then exits
// with the status given.
void InstallSpooler(const TempDirectory& directory, int exitStatus) {
  const std::string record = directory.path().string();
  std::filesystem::create_directory(directory.path() / "bin");
  directory.Write("bin/lp",
                  "#!/bin/sh\nfor argument in \"$@\"; do printf '%s\\n' \"$argument\"; "
                  "done > '" +
                      record + "/lp-arguments'\ncat > '" + record + "/lp-input'\nexit " +
                      std::to_string(exitStatus) + "\n");
  // Without execute permission the script could not be started as a command.
  std::filesystem::permissions(directory.path() / "bin/lp", std::filesystem::perms::owner_all);
}

std::string PathWithSpooler(const TempDirectory& directory) {
  const char* path = std::getenv("PATH");
  return (directory.path() / "bin").string() + ":" + (path ? path : "/usr/bin:/bin");
}

TEST(PrinterChannelRun, SpoolerIsStartedRawForTheQueueAndFedThePrintedStream) {
  TempDirectory directory;
  InstallSpooler(directory, 0);
  const ScopedEnvironment path("PATH", PathWithSpooler(directory));
  const ScopedEnvironment target("QUIRTLE_LPT2", "lp:back-office");
  const PrintOutcome outcome = RunPrint(
      Print("P", "D", 3, "LPT2:"), [](ScriptHost& host) { host.keys.push_back(TurnOverAnswer()); });
  EXPECT_EQ(exit_status::kNormal, outcome.exitStatus);
  EXPECT_EQ("", outcome.errorText);
  EXPECT_TRUE(outcome.documentPrinted);
  // One argument a line shows that the queue name and the raw option each arrive as separate
  // arguments.
  EXPECT_EQ("-d\nback-office\n-o\nraw\n", directory.Read("lp-arguments"));
  // Three pages are printed and the stream for four is expected, an even count for paper printed
  // on both sides.
  ExpectSameStream(ExpectedPortraitDouble(outcome.look, 4), directory.Read("lp-input"));
  EXPECT_EQ((std::vector<std::string>{"bin", "lp-arguments", "lp-input"}), directory.Entries());
}

TEST(PrinterChannelRun, SpoolerThatFailsEndsTheJobThroughTheErrorWindow) {
  TempDirectory directory;
  InstallSpooler(directory, 1);
  const ScopedEnvironment path("PATH", PathWithSpooler(directory));
  const ScopedEnvironment target("QUIRTLE_LPT1", "lp:office");
  const PrintOutcome outcome = RunPrint(Print("L", "S", 2, "LPT1:"));
  // The exit status of 1 from the script must surface as a device I/O error, although the whole
  // stream was accepted.
  EXPECT_EQ(exit_status::kEndedByError, outcome.exitStatus);
  EXPECT_EQ(ErrorText(failure::kDeviceIoError), outcome.errorText);
  // The spooler's verdict comes when the channel closes, after the whole job was handed over.
  ExpectSameStream(ExpectedTwoUp(outcome.look, 2), directory.Read("lp-input"));
  EXPECT_EQ((std::vector<std::string>{"bin", "lp-arguments", "lp-input"}), directory.Entries());
}

TEST(PrinterChannelRun, PortThatCannotBeOpenedEndsTheJobBeforeAnythingIsPrinted) {
  struct Case {
    const char* variable;
    std::string outputDevice;
    std::string target;
    std::int16_t code;
  };
  // Each target fails in its own way: a directory that does not exist, a device that does not
  // exist, and a network target without a port number. Each must give its own error code.
  const Case cases[] = {
      {"QUIRTLE_LPT1", "LPT1:", "missing-directory/printer.pcl", failure::kPathNotFound},
      {"QUIRTLE_COM2", kCom2, "/dev/quirtle-printer-not-attached", failure::kDeviceUnavailable},
      {"QUIRTLE_LPT2", "LPT2:", "tcp:printer.invalid", failure::kBadFileName},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    TempDirectory directory;
    const ScopedEnvironment target(c.variable, c.target);
    const PrintOutcome outcome = RunPrint(Print("L", "D", 5, c.outputDevice));
    // The job must end through the error, and not because it waited for a key that the script does
    // not hold.
    EXPECT_FALSE(outcome.scriptExhausted);
    EXPECT_EQ(exit_status::kEndedByError, outcome.exitStatus);
    EXPECT_EQ(ErrorText(c.code), outcome.errorText);
    EXPECT_FALSE(outcome.documentPrinted);
    // No page files, no blank pages added, and no default port file made instead.
    EXPECT_EQ(std::vector<std::string>{}, directory.Entries());
  }
}

}  // namespace
}  // namespace quirtle::testing
