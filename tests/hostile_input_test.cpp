// Whole runs given documents, names, directories and printers that work against the program:
// each must end in a print that is right or in the error window with the failure's code, with
// the exit status that says which, no page file left behind and nothing else in the directory
// changed.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "pages/printer_strings.h"
#include "platform/failure.h"
#include "platform/output_device.h"
#include "platform/script_host.h"
#include "platform/video_memory.h"
#include "settings/border_set.h"
#include "settings/print_settings.h"
#include "shell/entry.h"
#include "support/expected_print.h"
#include "support/local_socket.h"
#include "support/print_fixture.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

constexpr char kEndOfFileByte = '\x1a';

// What each entry of a directory holds, by name relative to it: a directory, a link's target,
// a file's bytes, or for a file too large to read twice in a quick test its size and the time
// it was last written.
using Snapshot = std::map<std::string, std::string>;

constexpr std::uintmax_t kLargeFileBytes = 16 << 20;

Snapshot TakeSnapshot(const TempDirectory& directory) {
  Snapshot snapshot;
  std::error_code ignored;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(directory.path(), ignored)) {
    const std::string name = std::filesystem::relative(entry.path(), directory.path()).string();
    if (entry.is_symlink()) {
      snapshot[name] = "link to " + std::filesystem::read_symlink(entry.path()).string();
    } else if (entry.is_directory()) {
      snapshot[name] = "directory";
    } else if (entry.file_size(ignored) > kLargeFileBytes) {
      snapshot[name] = "file of " + std::to_string(entry.file_size(ignored)) +
                       " bytes, written at " +
                       std::to_string(entry.last_write_time(ignored).time_since_epoch().count());
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      snapshot[name] = in.is_open() ? "file: " + content.str() : "unreadable file";
    }
  }
  return snapshot;
}

// The print of the default settings (portrait, one side, no heading, footer or numbers) of
// page files holding the lines given, page by page: the fixture layout with its body lines
// replaced, so the frame comes from the paper layout and the body from the test.
std::string ExpectedDefaultPrint(const std::vector<std::vector<std::string>>& pages,
                                 bool serialPort = false) {
  ResetMachine();
  SetDefaultSettings();
  BuildBorderSet();
  BuildPrinterStrings();
  const int pageCount = static_cast<int>(pages.size());
  const PrintLook look{
      borderSet.top, borderSet.side, borderSet.bottom, printerStrings.setupString, "", "",
      false,         pageCount};
  std::vector<int> order;
  for (int page = 1; page <= pageCount; ++page) order.push_back(page);
  std::vector<std::string> lines = PrintedLines(ExpectedPortraitRun(look, order, true, true));
  for (int page = 0; page < pageCount; ++page) {
    for (int line = 0; line < 66; ++line) {
      std::string& printed = lines.at(static_cast<std::size_t>(page * 71 + 2 + line));
      EXPECT_EQ(PrintedPageLine(look, page + 1, line + 1) + "\r\n", printed)
          << "the body of a portrait page is not where this builder puts it";
      const std::vector<std::string>& body = pages[static_cast<std::size_t>(page)];
      std::string text = static_cast<std::size_t>(line) < body.size()
                             ? body[static_cast<std::size_t>(line)]
                             : std::string();
      EXPECT_LE(text.size(), 80u);
      text.resize(80, ' ');
      printed = text + "\r\n";
    }
  }
  std::string stream;
  for (const std::string& line : lines) stream += line;
  return serialPort ? stream + kEndOfFileByte : stream;
}

std::string ErrorText(std::int16_t code) {
  return "Error encountered.  Error number  " + std::to_string(code);
}

// What a whole run showed and left.
struct HostileRun {
  RunResult result;
  // Row 14 of the error window the first time it showed, trailing blanks cut.
  std::string errorText;
  bool documentPrinted = false;
  // What lpt1.pcl, the default target of the default port, received.
  std::optional<std::string> printed;
};

// Runs the program on the arguments with the keys, watching the screen at every wait of the
// clock; the set-up's own hooks run after the watching one.
HostileRun RunHostile(const TempDirectory& directory, const std::vector<std::string>& arguments,
                      const std::vector<ScriptKey>& keys,
                      const std::function<void(ScriptHost&)>& setUp = {}) {
  HostileRun run;
  run.result = RunScript(arguments, keys, [&](ScriptHost& host) {
    if (setUp) setUp(host);
    host.onIdle = [&run, own = host.onIdle] {
      const std::string row = RowText(video, 14, 10, 72);
      if (run.errorText.empty() && row.starts_with("Error")) {
        run.errorText = row.substr(0, row.find_last_not_of(' ') + 1);
      }
      if (RowText(video, 16, 6, 22) == "Document printed.") run.documentPrinted = true;
      if (own) own();
    };
  });
  if (directory.Exists("lpt1.pcl")) run.printed = directory.Read("lpt1.pcl");
  return run;
}

// The outcome every run must have: a print and exit 0, the error window with the code and exit
// 1, or the refusal and exit 2.
void ExpectOutcome(const HostileRun& run, int exitStatus, std::int16_t code) {
  EXPECT_FALSE(run.result.scriptExhausted);
  EXPECT_EQ(exitStatus, run.result.exitStatus);
  if (exitStatus == exit_status::kRefused) {
    EXPECT_EQ(std::string(kRefusalText) + "\n", run.result.errors);
    EXPECT_EQ("", run.errorText);
    return;
  }
  EXPECT_EQ("", run.result.errors);
  EXPECT_EQ(code == 0 ? "" : ErrorText(code), run.errorText);
  EXPECT_EQ(code == 0, run.documentPrinted);
}

// The error window sounds the bell twice; nothing else rings on the way out.
void ExpectErrorBells(const HostileRun& run, int exitStatus) {
  if (exitStatus == exit_status::kEndedByError) {
    EXPECT_EQ(2, run.result.bells);
  } else if (exitStatus == exit_status::kRefused) {
    EXPECT_EQ(0, run.result.bells);
  }
}

// Everything of the directory as it was, less what the case removed and plus what it may add.
void ExpectDirectoryKept(const TempDirectory& directory, Snapshot before,
                         const std::vector<std::string>& removed,
                         const std::vector<std::string>& added) {
  for (const std::string& name : removed) before.erase(name);
  Snapshot after = TakeSnapshot(directory);
  for (const std::string& name : added) after.erase(name);
  for (const auto& [name, what] : after) {
    EXPECT_FALSE(name.ends_with(".qpx") && !before.contains(name)) << name << " left behind";
  }
  EXPECT_EQ(before, after);
}

std::string Document(const std::vector<std::string>& lines) {
  std::string document;
  for (const std::string& line : lines) document += line + "\r\n";
  return document;
}

std::string Bytes(int first, int last) {
  std::string bytes;
  for (int value = first; value <= last; ++value) bytes += static_cast<char>(value);
  return bytes;
}

// A document of every byte value: the printable ones on three lines, the control characters
// that stay in a line on a fourth, then code 0 inside a line, a line ended by line feed alone,
// a form feed, and code 26 with text after it that must never be read.
const std::string kEveryByte = Bytes(32, 111) + "\r\n" + Bytes(112, 191) + "\r\n" +
                               Bytes(192, 255) + "\r\n" + Bytes(1, 9) + "\v" + Bytes(14, 25) +
                               Bytes(27, 31) + "\r\n" + std::string("a\0b\r\n", 5) +
                               "x\nff\fpage\r\n" + kEndOfFileByte + "never\r\n";

// Its page files: the bell takes no column, the tab one blank to column 8, the characters the
// screen acts on become blanks, code 0 vanishes, and the form feed starts page 2.
const std::vector<std::vector<std::string>> kEveryBytePages = {
    {Bytes(32, 111), Bytes(112, 191), Bytes(192, 255),
     Bytes(1, 6) + "\b" + " " + " " + Bytes(14, 25) + "\x1b" + "    ", "ab", "x"},
    {"ff page"}};

// Random bytes from a fixed seed; code 26 would end the document early, so it becomes Z.
std::string RandomBytes(std::size_t size) {
  std::mt19937 generator(20261223);
  std::string bytes(size, '\0');
  for (char& byte : bytes) {
    byte = static_cast<char>(generator() % 256);
    if (byte == kEndOfFileByte) byte = 'Z';
  }
  return bytes;
}

// What any portrait print of the default settings must be, whatever the page files held:
// pages of 71 lines (the last ends with the reset), body lines of 80 columns that hold none
// of the bytes a page file never holds.
void ExpectPortraitShape(const std::string& printed, int minimumPages) {
  ResetMachine();
  SetDefaultSettings();
  BuildBorderSet();
  BuildPrinterStrings();
  ASSERT_TRUE(printed.starts_with(printerStrings.setupString));
  ASSERT_TRUE(printed.ends_with(kResetString));
  const std::vector<std::string> lines = PrintedLines(printed);
  ASSERT_EQ(70u, lines.size() % 71) << lines.size() << " lines";
  const std::size_t pages = lines.size() / 71 + 1;
  EXPECT_GE(pages, static_cast<std::size_t>(minimumPages));
  for (std::size_t page = 0; page < pages; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    EXPECT_EQ(borderSet.top + "\r\n", lines[page * 71 + 1]);
    EXPECT_EQ(borderSet.bottom + "\r\n", lines[page * 71 + 68]);
    for (std::size_t line = 0; line < 66; ++line) {
      const std::string& body = lines[page * 71 + 2 + line];
      ASSERT_EQ(82u, body.size()) << "line " << line + 1;
      EXPECT_EQ(std::string::npos,
                body.substr(0, 80).find_first_of(std::string("\0\a\t\n\r\x1a", 6)))
          << "line " << line + 1;
    }
  }
}

// The largest file the process may write, for the life of the object; the signal is ignored
// so the write fails instead of ending the process.
class ScopedFileSizeLimit {
 public:
  explicit ScopedFileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &previous_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = previous_;
    limit.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~ScopedFileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
  ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = SIG_DFL;
};

TEST(HostileInput, DocumentsNamesAndDirectories) {
  struct Case {
    const char* name;
    std::function<void(const TempDirectory&)> prepare;
    std::vector<std::string> arguments;
    int exitStatus;
    std::int16_t code;
    // The page files the print must come from; empty when the shape alone is checked.
    std::vector<std::vector<std::string>> pages = {};
    // Files the case itself takes away during the run.
    std::vector<std::string> removed = {};
    std::function<void(ScriptHost&)> setUp = {};
    rlim_t fileSizeLimit = RLIM_INFINITY;
  };
  const auto document = [](const std::string& content) {
    return [content](const TempDirectory& directory) { directory.Write("doc.txt", content); };
  };
  const Case cases[] = {
      {"a directory as the document",
       [](const TempDirectory& directory) {
         std::filesystem::create_directory(directory.path() / "docs");
         std::ofstream(directory.path() / "docs" / "inside.txt") << "inside\r\n";
       },
       {"docs"},
       exit_status::kEndedByError,
       failure::kPathFileAccessError},
      {"the document deleted between start-up and the print",
       document("text\r\n"),
       {"doc.txt"},
       exit_status::kEndedByError,
       failure::kFileNotFound,
       {},
       {"doc.txt"},
       [](ScriptHost& host) { host.onWaitForKey = [] { std::filesystem::remove("doc.txt"); }; }},
      {"every byte value",
       document(kEveryByte),
       {"doc.txt"},
       exit_status::kNormal,
       0,
       kEveryBytePages},
      {"random bytes", document(RandomBytes(1 << 16)), {"doc.txt"}, exit_status::kNormal, 0},
      {"lines ended by line feed alone",
       document("one\ntwo\n\nfour\nfive\r\nsix"),
       {"doc.txt"},
       exit_status::kNormal,
       0,
       {{"one", "two", "", "four", "five", "six"}}},
      {"a line of 1 GiB",
       [](const TempDirectory& directory) {
         directory.Write("doc.txt", "head" + std::string(200, 'y'));
         // Code 0 is dropped, so the hole reads as nothing and the line is head, y... and last.
         const int file = ::open((directory.path() / "doc.txt").c_str(), O_WRONLY);
         const std::string tail = "last\r\nnext\r\n";
         ASSERT_EQ(static_cast<ssize_t>(tail.size()),
                   ::pwrite(file, tail.data(), tail.size(), (off_t{1} << 30) - 12));
         ::close(file);
       },
       {"doc.txt"},
       exit_status::kNormal,
       0,
       {{"head" + std::string(76, 'y'), "next"}}},
      {"8 MiB of code 0 inside a line, across many reads",
       document("a" + std::string(8 << 20, '\0') + "b\r\n"),
       {"doc.txt"},
       exit_status::kNormal,
       0,
       {{"ab"}}},
      {"32,768 lines",
       [](const TempDirectory& directory) {
         std::string lines;
         for (int line = 1; line <= 32768; ++line) lines += "line " + std::to_string(line) + "\r\n";
         directory.Write("doc.txt", lines);
       },
       {"doc.txt"},
       exit_status::kEndedByError,
       failure::kOverflow},
      {"a name of several words and UTF-8 bytes",
       [](const TempDirectory& directory) {
         directory.Write("Grüße an  alle.txt", "wrong file\r\n");
         directory.Write("Grüße an alle.txt", "Grüße\r\n");
       },
       {"Grüße", "an", "alle.txt"},
       exit_status::kNormal,
       0,
       {{"Grüße"}}},
      {"a name whose blanks do not match any file",
       [](const TempDirectory& directory) { directory.Write("no  such.txt", "text\r\n"); },
       {"no", "such.txt"},
       exit_status::kRefused,
       0},
      {"a file of the user's named 1.qpx",
       [](const TempDirectory& directory) {
         directory.Write("doc.txt", "text\r\n");
         directory.Write("1.qpx", "the user's own");
       },
       {"doc.txt"},
       exit_status::kEndedByError,
       failure::kFileAlreadyExists},
      {"a disk that fills up",
       document(Document(std::vector<std::string>(200, "a line of text"))),
       {"doc.txt"},
       exit_status::kEndedByError,
       failure::kDiskFull,
       {},
       {},
       {},
       // Smaller than one page file.
       4000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    c.prepare(directory);
    const Snapshot before = TakeSnapshot(directory);
    HostileRun run;
    {
      std::optional<ScopedFileSizeLimit> limit;
      if (c.fileSizeLimit != RLIM_INFINITY) limit.emplace(c.fileSizeLimit);
      run = RunHostile(directory, c.arguments, Typed("b"), c.setUp);
    }
    ExpectOutcome(run, c.exitStatus, c.code);
    ExpectErrorBells(run, c.exitStatus);
    const bool printed = c.exitStatus == exit_status::kNormal;
    EXPECT_EQ(printed, run.printed.has_value());
    ExpectDirectoryKept(
        directory, before, c.removed,
        printed ? std::vector<std::string>{"lpt1.pcl"} : std::vector<std::string>{});
    if (printed && run.printed) {
      if (c.pages.empty()) {
        ExpectPortraitShape(*run.printed, 1);
      } else {
        EXPECT_EQ(PrintedLines(ExpectedDefaultPrint(c.pages)), PrintedLines(*run.printed));
      }
    }
  }
}

TEST(HostileInput, NameWithBlanksAndUtf8ShowsAsItsBytes) {
  TempDirectory directory;
  directory.Write("grüße an alle.txt", "text\r\n");
  const HostileRun run = RunHostile(directory, {"grüße", "an", "alle.txt"}, Typed("q"));
  EXPECT_EQ(exit_status::kNormal, run.result.exitStatus);
  ASSERT_FALSE(run.result.screensAtKeyWait.empty());
  // Only a to z are upper-cased; the two bytes of each of u-umlaut and sharp s stay as they are.
  const std::string shown = "GRüßE AN ALLE.TXT";
  EXPECT_EQ(shown,
            RowText(run.result.screensAtKeyWait[0], 10, 6, 5 + static_cast<int>(shown.size())));
}

TEST(HostileInput, UnreadableDocumentShowsPermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads any file";
  TempDirectory directory;
  directory.Write("doc.txt", "text\r\n");
  directory.Write("other.txt", "mine");
  std::filesystem::permissions(directory.path() / "doc.txt", std::filesystem::perms::none);
  const Snapshot before = TakeSnapshot(directory);
  const HostileRun run = RunHostile(directory, {"doc.txt"}, Typed("b"));
  ExpectOutcome(run, exit_status::kEndedByError, failure::kPermissionDenied);
  ExpectDirectoryKept(directory, before, {}, {});
}

// The keys that choose COM1: in the options dialogue and begin the print: COM1: waits on the
// clock after every body line, which gives the test its moments inside the print.
std::vector<ScriptKey> Com1ThenPrint() {
  return Typed("c\r\r3\r\r\r\r\rb");
}

// Pages of fixture lines, as a document.
std::string FixtureDocument(int pages) {
  std::string document;
  for (int page = 1; page <= pages; ++page) {
    for (int line = 1; line <= 66; ++line) document += FixtureLine(page, line) + "\r\n";
  }
  return document;
}

std::vector<std::vector<std::string>> FixturePages(int pages) {
  std::vector<std::vector<std::string>> all;
  for (int page = 1; page <= pages; ++page) {
    std::vector<std::string> lines;
    for (int line = 1; line <= 66; ++line) lines.push_back(FixtureLine(page, line));
    all.push_back(lines);
  }
  return all;
}

TEST(HostileInput, PrinterTargetsThatFail) {
  // More than the small socket buffers below hold.
  constexpr int kPages = 10;
  struct Case {
    const char* name;
    // Sets the port's target and returns what the printer received once the run is over.
    std::function<std::function<std::string()>(std::optional<ScopedEnvironment>&,
                                               std::function<void()>&)>
        attach;
    std::vector<ScriptKey> keys;
    std::int16_t code;
    // Whether bytes must have reached the printer before the failure.
    bool someBytesArrive;
    // A serial port's end-of-file byte fails again at the end of the job, which shows the
    // window a second time.
    int errorWindows;
  };
  const Case cases[] = {
      {"a target in a directory that does not exist",
       [](std::optional<ScopedEnvironment>& variable, std::function<void()>&) {
         variable.emplace("QUIRTLE_LPT1", "missing/out.pcl");
         return std::function<std::string()>([] { return std::string(); });
       },
       Typed("b"), failure::kPathNotFound, false, 1},
      {"a network printer that refuses the connection",
       [](std::optional<ScopedEnvironment>& variable, std::function<void()>&) {
         auto closed = std::make_shared<LocalSocket>(false);
         variable.emplace("QUIRTLE_LPT1", closed->Target());
         return std::function<std::string()>([closed] { return std::string(); });
       },
       Typed("b"), failure::kDeviceUnavailable, false, 1},
      {"a network printer that stops reading",
       [](std::optional<ScopedEnvironment>& variable, std::function<void()>& inPrint) {
         // Small buffers on both ends, so the print fills them within its first pages.
         auto listener = std::make_shared<LocalSocket>(true, 4096);
         variable.emplace("QUIRTLE_COM1", listener->Target());
         inPrint = [] {
           if (outputDevice.descriptor < 0 || outputDevice.writeTimeoutMilliseconds == 100) return;
           const int sendBuffer = 4096;
           ::setsockopt(outputDevice.descriptor, SOL_SOCKET, SO_SNDBUF, &sendBuffer,
                        sizeof sendBuffer);
           // Real time-outs on a real socket, shortened: the port's own second would make the
           // six time-outs six seconds.
           outputDevice.writeTimeoutMilliseconds = 100;
         };
         return std::function<std::string()>([listener] {
           const int connection = listener->Accept();
           if (connection < 0) return std::string();
           std::string received = ReadToEnd(connection);
           ::close(connection);
           return received;
         });
       },
       Com1ThenPrint(), failure::kDeviceTimeout, true, 2},
      {"a network printer that hangs up mid-print",
       [](std::optional<ScopedEnvironment>& variable, std::function<void()>& inPrint) {
         auto listener = std::make_shared<LocalSocket>();
         auto received = std::make_shared<std::string>();
         variable.emplace("QUIRTLE_COM1", listener->Target());
         auto hungUp = std::make_shared<bool>(false);
         inPrint = [listener, received, hungUp] {
           if (outputDevice.descriptor < 0 || *hungUp) return;
           *hungUp = true;
           // The printer takes what has come so far and goes away, leaving the rest unread.
           const int connection = listener->Accept();
           char buffer[100];
           const ssize_t got = ::read(connection, buffer, sizeof buffer);
           if (got > 0) received->assign(buffer, static_cast<std::size_t>(got));
           ::close(connection);
           pollfd goneAway{outputDevice.descriptor, POLLIN, 0};
           ::poll(&goneAway, 1, 5000);
         };
         return std::function<std::string()>([received] { return *received; });
       },
       Com1ThenPrint(), failure::kDeviceFault, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDirectory directory;
    directory.Write("doc.txt", FixtureDocument(kPages));
    const Snapshot before = TakeSnapshot(directory);
    std::optional<ScopedEnvironment> target;
    std::function<void()> inPrint;
    const std::function<std::string()> received = c.attach(target, inPrint);
    const HostileRun run = RunHostile(directory, {"doc.txt"}, c.keys, [&](ScriptHost& host) {
      host.onIdle = [&inPrint] {
        if (inPrint) inPrint();
      };
    });
    ExpectOutcome(run, exit_status::kEndedByError, c.code);
    EXPECT_EQ(2 * c.errorWindows, run.result.bells);
    ExpectDirectoryKept(directory, before, {}, {});
    const std::string arrived = received();
    const std::string whole = ExpectedDefaultPrint(FixturePages(kPages), true);
    EXPECT_EQ(c.someBytesArrive, !arrived.empty());
    EXPECT_LT(arrived.size(), whole.size());
    EXPECT_TRUE(whole.starts_with(arrived)) << arrived.size() << " bytes arrived";
  }
}

}  // namespace
}  // namespace quirtle::testing
