// The real program printing in a terminal: settings chosen through the options dialogue with
// real key presses, every layout printed to a file that stands in for the printer, the abort key
// and the turn-over answer, and termination signals while the job is running.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pages/printer_strings.h"
#include "settings/border_set.h"
#include "settings/print_settings.h"
#include "support/expected_print.h"
#include "support/print_fixture.h"
#include "support/script_run.h"
#include "support/tmux_session.h"

namespace quirtle::testing {
namespace {

constexpr const char* kMenuText = "[B]egin print, [C]hange options, [Q]uit";
constexpr const char* kTurnOverPrompt = "Press any key to continue or -Q- to quit.";
constexpr const char* kDocumentPrinted = "Document printed.";
constexpr const char serialEndOfFile = '\x1a';
// The turn-over pause alone is 8 seconds before its prompt, and the end of a job 2 more.
constexpr std::chrono::seconds kJobTimeout{30};
// At most this many keys are typed at once, so that the PC's keyboard buffer never overflows.
constexpr std::size_t kKeysAtOnce = 10;

// A document that paginates into exactly the fixture page files 1 to pages.
std::string FixtureDocument(int pages) {
  std::string document;
  for (int page = 1; page <= pages; ++page) {
    for (int line = 1; line <= 66; ++line) document += FixtureLine(page, line) + "\r\n";
  }
  return document;
}

// Columns first to last (1-based) of a captured row; every cell is one character of UTF-8.
std::string Cells(const std::string& row, int first, int last) {
  std::string cells;
  int column = 0;
  for (const char byte : row) {
    const bool continuation = (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
    if (!continuation) ++column;
    if (column >= first && column <= last) cells += byte;
  }
  return cells;
}

std::string Row(const TmuxSession& session, int row) {
  const std::vector<std::string> lines = session.Lines();
  return row <= static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(row - 1)] : "";
}

bool WaitForRowText(const TmuxSession& session, int row, const std::string& text,
                    std::chrono::milliseconds timeout = kTmuxTimeout) {
  return session.WaitUntil(
      [&](const std::string&) { return Row(session, row).find(text) != std::string::npos; },
      timeout);
}

// One field of the options dialogue: the prompt that shows it is being edited, where it is and
// how wide.
struct DialogueField {
  int promptRow;
  const char* prompt;
  int row;
  int column;
  int width;
};

// In the dialogue's order: border, orientation, output port, sides, page numbers, heading,
// footer.
constexpr DialogueField kDialogueFields[] = {
    {13, "Please select a graphics border", 16, 69, 3},
    {15, "Orientation:", 15, 23, 1},
    {15, "Output: 1=LPT1:, 2=LPT2:, 3=COM1:, 4=COM2:", 15, 58, 1},
    {15, "Sides:", 15, 23, 1},
    {15, "Numbers(y/n)", 15, 23, 1},
    {15, "Heading:", 15, 23, 35},
    {15, "Footer:", 15, 23, 35},
};

// Keys sent together (tmux key names, then text typed as it stands), and what the field shows
// afterwards, trailing blanks left out. A step is at most a few keys, and the next one waits
// until the field shows this one's result, so the PC's 15-key buffer never overflows.
struct EditStep {
  std::vector<std::string> keys;
  std::string text;
  std::string shows;
};

std::string FieldText(const TmuxSession& session, const DialogueField& field) {
  std::string text = Cells(Row(session, field.row), field.column, field.column + field.width - 1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Walks through the whole dialogue, each field edited by its steps and ended with Enter.
void RunOptionsDialogue(TmuxSession& session, const std::vector<std::vector<EditStep>>& fields) {
  ASSERT_EQ(std::size(kDialogueFields), fields.size());
  session.SendKeys({"c"});
  for (std::size_t index = 0; index < fields.size(); ++index) {
    const DialogueField& field = kDialogueFields[index];
    ASSERT_TRUE(WaitForRowText(session, field.promptRow, field.prompt)) << session.Capture();
    for (const EditStep& step : fields[index]) {
      ASSERT_LE(step.keys.size() + step.text.size(), kKeysAtOnce);
      if (!step.keys.empty()) session.SendKeys(step.keys);
      if (!step.text.empty()) session.SendText(step.text);
      ASSERT_TRUE(session.WaitUntil([&](const std::string&) {
        return FieldText(session, field) == step.shows;
      })) << field.prompt
          << " should show \"" << step.shows << "\"\n"
          << session.Capture();
    }
    session.SendKeys({"Enter"});
  }
  // The dialogue has returned once the prompt row is wiped and the cursor hidden again.
  ASSERT_TRUE(session.WaitUntil([&session](const std::string&) {
    return Row(session, 15).find("Footer:") == std::string::npos && !session.CursorVisible();
  })) << session.Capture();
}

// Typing text from the start of an empty field, a few characters at a time.
std::vector<EditStep> Typing(const std::string& text) {
  std::vector<EditStep> steps;
  for (std::size_t start = 0; start < text.size(); start += kKeysAtOnce) {
    std::string shown = text.substr(0, start + kKeysAtOnce);
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    steps.push_back({{}, text.substr(start, kKeysAtOnce), shown});
  }
  return steps;
}

// The user's choices, typed plainly: the border replaced whole, one key for each letter field.
struct Choices {
  std::string border = "255";
  std::string orientation = "p";
  std::string port = "1";
  std::string sides = "s";
  std::string numbers = "n";
  std::string header;
  std::string footer;
};

void ChooseOptions(TmuxSession& session, const Choices& choices) {
  std::vector<EditStep> border{{{"C-Home"}, "", ""}};
  border.push_back({{}, choices.border, choices.border});
  RunOptionsDialogue(
      session, {border, Typing(choices.orientation), Typing(choices.port), Typing(choices.sides),
                Typing(choices.numbers), Typing(choices.header), Typing(choices.footer)});
}

// What the program builds for these choices, and the document's pages, as the expected-print
// builders take them.
PrintLook LookFor(const Choices& choices, int documentPages) {
  printSettings = PrintSettings{};
  printSettings.borderGlyph = static_cast<std::int16_t>(std::stoi(choices.border));
  printSettings.orientation = choices.orientation == "l" || choices.orientation == "L" ? "L" : "P";
  BuildBorderSet();
  BuildPrinterStrings();
  return PrintLook{borderSet.top,
                   borderSet.side,
                   borderSet.bottom,
                   printerStrings.setupString,
                   choices.header,
                   choices.footer,
                   choices.numbers == "y" || choices.numbers == "Y",
                   documentPages};
}

std::vector<std::string> PageFilesIn(const std::filesystem::path& directory) {
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().extension() == ".qpx") left.push_back(entry.path().filename().string());
  }
  return left;
}

bool Blank(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) {
    if (line.find_first_not_of(' ') != std::string::npos) return false;
  }
  return true;
}

// The terminal as the shell gets it back: the normal screen, empty, in the default colours, with
// the cursor showing.
void ExpectTerminalRestored(const TmuxSession& session) {
  EXPECT_TRUE(Blank(session.Lines())) << session.Capture();
  EXPECT_EQ(std::string::npos, session.Capture(true).find('\x1b')) << session.Capture(true);
  EXPECT_EQ("0", session.Format("#{alternate_on}"));
  EXPECT_TRUE(session.CursorVisible());
}

// A printed stream cut into its first lines and what follows them: the count of whole lines
// before the tail, or -1 when the stream is not such a prefix of the full one.
int LinesBeforeTail(const std::string& full, const std::string& printed, const std::string& tail) {
  if (!printed.ends_with(tail)) return -1;
  const std::string body = printed.substr(0, printed.size() - tail.size());
  const auto lines = static_cast<int>(PrintedLines(body).size());
  if (!body.empty() && !body.ends_with("\r\n")) return -1;
  return FirstLines(full, static_cast<std::size_t>(lines)) == body ? lines : -1;
}

// Whether the process has been stopped (state T in /proc) within the harness's time-out.
bool WaitUntilStopped(pid_t pid) {
  const auto deadline = std::chrono::steady_clock::now() + kTmuxTimeout;
  const std::string statFile = "/proc/" + std::to_string(pid) + "/stat";
  do {
    std::ifstream stat(statFile);
    std::string line;
    std::getline(stat, line);
    // The state follows the command name, which stands in parentheses.
    const std::size_t name = line.rfind(')');
    if (name != std::string::npos && line.size() > name + 2 && line[name + 2] == 'T') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// The body line that the progress text on row 13 names ("page 1 line 12 "), 0 when none shows.
int ProgressLine(const TmuxSession& session) {
  const std::string row = Row(session, 13);
  const std::size_t label = row.find(" line ");
  return label == std::string::npos ? 0 : std::atoi(row.c_str() + label + 6);
}

// One run of the program in a directory of its own under the test's, with the document there.
class PrintRun {
 public:
  PrintRun(const TempDirectory& root, const std::string& name, const std::string& document,
           std::vector<std::pair<std::string, std::string>> environment = {})
      : directory_(root.path() / name) {
    std::filesystem::create_directory(directory_);
    root.Write(name + "/doc.txt", document);
    TmuxOptions options;
    options.arguments = {"doc.txt"};
    options.directory = directory_;
    options.environment = std::move(environment);
    // Whatever the test's own environment says, the ports are the files in the directory
    // unless a case names a target.
    for (const char* port : {"QUIRTLE_LPT1", "QUIRTLE_LPT2", "QUIRTLE_COM1", "QUIRTLE_COM2"}) {
      bool named = false;
      for (const auto& variable : options.environment) named = named || variable.first == port;
      if (!named) options.unsetEnvironment.push_back(port);
    }
    session_ = std::make_unique<TmuxSession>(options);
  }

  TmuxSession& session() { return *session_; }
  const std::filesystem::path& directory() const { return directory_; }

  std::string Read(const std::filesystem::path& name) const {
    std::ifstream in(directory_ / name, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
  }

 private:
  std::filesystem::path directory_;
  std::unique_ptr<TmuxSession> session_;
};

// Waits for the closing message and the end of the program, which must be a normal one that
// leaves no page file.
void ExpectJobEndsNormally(PrintRun& run) {
  TmuxSession& session = run.session();
  EXPECT_TRUE(WaitForRowText(session, 16, kDocumentPrinted, kJobTimeout)) << session.Capture();
  EXPECT_EQ(0, session.WaitForExit(kJobTimeout));
  EXPECT_EQ(std::vector<std::string>{}, PageFilesIn(run.directory()));
  ExpectTerminalRestored(session);
}

// Follows jobs that run side by side to their ends, answering each turn-over prompt with its
// key (none for a layout without one); each must show the closing message, which stays for only
// two seconds, and end normally without leaving a page file.
void FollowJobs(std::vector<std::unique_ptr<PrintRun>>& runs,
                const std::vector<std::string>& turnOverKeys) {
  struct Progress {
    bool answered = false;
    bool printed = false;
    bool exited = false;
  };
  std::vector<Progress> progress(runs.size());
  const auto deadline = std::chrono::steady_clock::now() + kJobTimeout;
  for (bool allExited = false; !allExited && std::chrono::steady_clock::now() < deadline;) {
    allExited = true;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      TmuxSession& session = runs[i]->session();
      Progress& run = progress[i];
      if (run.exited) continue;
      run.exited = session.Exited();
      if (!run.exited) {
        allExited = false;
        const std::vector<std::string> lines = session.Lines();
        const auto shows = [&lines](int row, const char* text) {
          return lines.size() >= static_cast<std::size_t>(row) &&
                 lines[static_cast<std::size_t>(row - 1)].find(text) != std::string::npos;
        };
        if (!turnOverKeys[i].empty() && !run.answered && shows(15, kTurnOverPrompt)) {
          session.SendKeys({turnOverKeys[i]});
          run.answered = true;
        }
        run.printed = run.printed || shows(16, kDocumentPrinted);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(runs[i]->directory().filename().string());
    TmuxSession& session = runs[i]->session();
    EXPECT_EQ(!turnOverKeys[i].empty(), progress[i].answered);
    EXPECT_TRUE(progress[i].printed);
    EXPECT_EQ(0, session.WaitForExit(std::chrono::milliseconds(0))) << session.Capture();
    EXPECT_EQ(std::vector<std::string>{}, PageFilesIn(runs[i]->directory()));
    ExpectTerminalRestored(session);
  }
}

class PrintEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(TmuxAvailable()) << "tmux is not installed; ./test installs it";
  }

  TempDirectory root_;
};

TEST_F(PrintEndToEnd, EveryLayoutAndTheTurnOverAnswersThroughRealKeys) {
  struct Case {
    const char* name;
    int documentPages;
    // Empty for the defaults, which are printed with B alone.
    std::optional<Choices> choices;
    // The key that answers the turn-over prompt, empty when the layout has none.
    std::string turnOverKey;
    std::string (*expected)(const PrintLook& look);
    // A path for QUIRTLE_LPT1, relative to the run's directory; the port's own file when empty.
    std::string printerPath = {};
  };
  const Case cases[] = {
      {"portrait-single", 3, std::nullopt, "",
       [](const PrintLook& look) {
         return ExpectedPortraitRun(look, {1, 2, 3}, true, true);
       }},
      {"portrait-double", 3,
       Choices{"201", "p", "1", "d", "y", "Quirtle Handbook", "Chapter 1 (draft)"}, "Enter",
       [](const PrintLook& look) { return ExpectedPortraitDouble(look, 4); }},
      {"landscape-two-up", 3, Choices{"178", "l", "1", "s", "y", "", "Printed by e2e"}, "",
       [](const PrintLook& look) { return ExpectedTwoUp(look, 4); }},
      {"landscape-one-page", 1, Choices{"36", "L", "1", "D", "Y", "One page", ""}, "",
       [](const PrintLook& look) {
         return ExpectedLandscapeRun(look, {{1, 2}}, true, true);
       }},
      {"landscape-two-pages", 2, Choices{"214", "l", "1", "d", "n", "Two pages", "Footer"}, "",
       [](const PrintLook& look) { return ExpectedTwoUp(look, 2); }},
      {"pamphlet", 5,
       Choices{"219", "l", "1", "d", "y", "Booklet: 8 pages", "Fold here ~ staple there"}, "x",
       [](const PrintLook& look) { return ExpectedPamphlet(look, 8); }, "printer/booklet.prn"},
      // Q at the prompt: pages 1 and 3, full 71-line pages, then the reset and no side two.
      {"turn-over-quit", 3, Choices{"177", "P", "2", "D", "N", "Fronts only", ""}, "q",
       [](const PrintLook& look) {
         return FirstLines(ExpectedPortraitDouble(look, 4), 2 * 71) + kResetString;
       }},
  };

  // The runs go side by side, so that the turn-over pauses and closing waits overlap.
  std::vector<std::unique_ptr<PrintRun>> runs;
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> environment;
    if (!c.printerPath.empty()) {
      std::filesystem::create_directories(root_.path() / c.name /
                                          std::filesystem::path(c.printerPath).parent_path());
      environment.emplace_back("QUIRTLE_LPT1", (root_.path() / c.name / c.printerPath).string());
    }
    runs.push_back(
        std::make_unique<PrintRun>(root_, c.name, FixtureDocument(c.documentPages), environment));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    TmuxSession& session = runs[i]->session();
    ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
    if (cases[i].choices) {
      ASSERT_NO_FATAL_FAILURE(ChooseOptions(session, *cases[i].choices));
    }
  }
  // All start printing together once every dialogue is done.
  for (const std::unique_ptr<PrintRun>& run : runs) run->session().SendKeys({"b"});
  std::vector<std::string> turnOverKeys;
  for (const Case& c : cases) turnOverKeys.push_back(c.turnOverKey);
  FollowJobs(runs, turnOverKeys);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.name);
    const Choices choices = c.choices.value_or(Choices{});
    const PrintLook look = LookFor(choices, c.documentPages);
    const std::string printed =
        runs[i]->Read(c.printerPath.empty() ? "lpt" + choices.port + ".pcl" : c.printerPath);
    ExpectSameStream(c.expected(look), printed);
  }
}

// A serial port pauses 5 ticks after every body line, about 18 seconds a page, so the key lands
// while the pass is still running whatever the machine's speed.
TEST_F(PrintEndToEnd, AnyKeyAbortsASerialPrintWithTheReset) {
  PrintRun run(root_, "abort", FixtureDocument(2));
  TmuxSession& session = run.session();
  ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
  const Choices choices{"213", "p", "3", "s", "y", "Serial print", "Stopped early"};
  ASSERT_NO_FATAL_FAILURE(ChooseOptions(session, choices));
  EXPECT_EQ("COM1:", Cells(Row(session, 5), 63, 67));
  session.SendKeys({"b"});
  ASSERT_TRUE(WaitForRowText(session, 13, "page 1 line 2 ", kJobTimeout)) << session.Capture();
  // A terminal made too small and then large again while the pass runs: the notice, then the
  // whole screen back with the progress going on.
  session.Resize(70, 20);
  ASSERT_TRUE(session.WaitForText("at least 80 x 24")) << session.Capture();
  session.Resize(80, 25);
  ASSERT_TRUE(WaitForRowText(session, 13, "Any key aborts!")) << session.Capture();
  EXPECT_NE(std::string::npos, Row(session, 10).find(kMenuText));
  const int lineShown = ProgressLine(session);
  ASSERT_TRUE(session.WaitUntil([&](const std::string&) {
    return ProgressLine(session) > lineShown;
  })) << session.Capture();
  const int lineBeforeKey = ProgressLine(session);
  session.SendKeys({"a"});
  ExpectJobEndsNormally(run);

  const PrintLook look = LookFor(choices, 2);
  const std::string full = ExpectedPortraitRun(look, {1, 2}, true, true);
  const std::string printed = run.Read("com1.pcl");
  // The reset follows the last whole line; closing the serial port adds its end-of-file byte.
  const int lines = LinesBeforeTail(full, printed, std::string(kResetString) + serialEndOfFile);
  // Heading, frame and the body lines shown had gone when the key was pressed; a body line
  // takes a quarter of a second, so the pass stops within a line or two of it.
  EXPECT_GE(lines, 2 + lineBeforeKey) << printed.size() << " bytes printed";
  EXPECT_LE(lines, 2 + lineBeforeKey + 3) << printed.size() << " bytes printed";
}

// Every setting changed with the field editor's keys, the panel showing what was chosen, and the
// print following those settings.
TEST_F(PrintEndToEnd, EverySettingChangedWithEditingKeysIsShownAndPrinted) {
  PrintRun run(root_, "settings", FixtureDocument(2));
  TmuxSession& session = run.session();
  ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
  std::vector<std::string> leftThenClear(5, "Left");
  leftThenClear.push_back("C-End");
  const std::vector<std::vector<EditStep>> fields{
      // "255": from its end two digits go back, and 13 is typed after the 2.
      {{{"End", "BSpace", "BSpace"}, "", "2"}, {{}, "13", "213"}},
      // Delete blanks the letter; the new one is typed in lower case.
      {{{"DC"}, "", ""}, {{}, "l", "l"}},
      // The port field starts empty; insert mode takes a digit there too.
      {{{"IC"}, "2", "2"}},
      // Ctrl-End blanks from the cursor on.
      {{{"C-End"}, "", ""}, {{}, "d", "d"}},
      // Backspace from the end of the field.
      {{{"End", "BSpace"}, "", ""}, {{}, "Y", "Y"}},
      {{{}, "Quirtle Ha", "Quirtle Ha"},
       {{}, "ndbook XX", "Quirtle Handbook XX"},
       {{"BSpace", "BSpace"}, "", "Quirtle Handbook"},
       // Insert mode at the start pushes the rest to the right.
       {{"Home", "IC"}, "The ", "The Quirtle Handbook"}},
      {{{}, "Printed by", "Printed by"},
       {{}, " tmux; pag", "Printed by tmux; pag"},
       {{}, "e", "Printed by tmux; page"},
       {{"Home", "DC", "DC", "DC", "DC", "DC", "DC", "DC", "DC"}, "", "by tmux; page"},
       {{"End"}, " # junk", "by tmux; page # junk"},
       {leftThenClear, "", "by tmux; page #"}},
  };
  ASSERT_NO_FATAL_FAILURE(RunOptionsDialogue(session, fields));

  EXPECT_EQ(" 213 \u2552", Cells(Row(session, 5), 28, 33));
  EXPECT_EQ("L", Cells(Row(session, 5), 50, 50));
  EXPECT_EQ("LPT2:", Cells(Row(session, 5), 63, 67));
  EXPECT_EQ("D", Cells(Row(session, 6), 29, 29));
  EXPECT_EQ("Y", Cells(Row(session, 6), 50, 50));
  EXPECT_EQ("The Quirtle Handbook" + std::string(20, ' '), Cells(Row(session, 7), 29, 68));
  EXPECT_EQ("by tmux; page #" + std::string(25, ' '), Cells(Row(session, 8), 29, 68));
  EXPECT_EQ("Use REAR paper tray.", Cells(Row(session, 3), 21, 40));

  session.SendKeys({"b"});
  ExpectJobEndsNormally(run);
  // Two pages asked double-sided in landscape go on one side of one sheet.
  const PrintLook look =
      LookFor(Choices{"213", "L", "2", "D", "Y", "The Quirtle Handbook", "by tmux; page #"}, 2);
  ExpectSameStream(ExpectedTwoUp(look, 2), run.Read("lpt2.pcl"));
  EXPECT_FALSE(std::filesystem::exists(run.directory() / "lpt1.pcl"));
}

// SIGTERM and SIGHUP end the job where it stands: the terminal is given back, the printer port
// closed, the page files deleted, and the status tells which signal it was.
TEST_F(PrintEndToEnd, TerminationSignalsDuringTheJobTidyUp) {
  enum class Phase { kPagination, kPrinting };
  struct Case {
    const char* name;
    int signal;
    Phase phase;
  };
  const Case cases[] = {
      {"sigterm-paginating", SIGTERM, Phase::kPagination},
      {"sighup-paginating", SIGHUP, Phase::kPagination},
      {"sigterm-printing", SIGTERM, Phase::kPrinting},
      {"sighup-printing", SIGHUP, Phase::kPrinting},
  };
  const Choices serial{"201", "p", "3", "s", "n", "", ""};
  // Close to the most lines the program counts, so that pagination lasts a good while.
  const std::string large = FixtureDocument(480);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const bool paginating = c.phase == Phase::kPagination;
    PrintRun run(root_, c.name, paginating ? large : FixtureDocument(1));
    TmuxSession& session = run.session();
    ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
    if (paginating) {
      session.SendKeys({"b"});
      ASSERT_TRUE(WaitForRowText(session, 14, "Building page", kJobTimeout)) << session.Capture();
      // Held still while the directory is looked at, so that the signal is known to come in
      // the middle of pagination: some page files written, the port not yet opened.
      session.Signal(SIGSTOP);
      ASSERT_TRUE(WaitUntilStopped(session.ProgramPid()));
      EXPECT_FALSE(PageFilesIn(run.directory()).empty());
      ASSERT_FALSE(std::filesystem::exists(run.directory() / "lpt1.pcl"))
          << "pagination was over before the program could be stopped";
      session.Signal(c.signal);
      session.Signal(SIGCONT);
    } else {
      // The serial port's pause keeps the pass running.
      ASSERT_NO_FATAL_FAILURE(ChooseOptions(session, serial));
      session.SendKeys({"b"});
      ASSERT_TRUE(WaitForRowText(session, 13, "page 1 line 2 ", kJobTimeout)) << session.Capture();
      EXPECT_FALSE(PageFilesIn(run.directory()).empty());
      session.Signal(c.signal);
    }
    EXPECT_EQ(128 + c.signal, session.WaitForExit());
    ExpectTerminalRestored(session);
    EXPECT_EQ(std::vector<std::string>{}, PageFilesIn(run.directory()));
    if (paginating) {
      EXPECT_FALSE(std::filesystem::exists(run.directory() / "lpt1.pcl"));
    } else {
      // No reset: the job did not end, it was ended. The port still closed as a serial port
      // does.
      const PrintLook look = LookFor(serial, 1);
      const std::string full = ExpectedPortraitRun(look, {1}, true, true);
      const std::string printed = run.Read("com1.pcl");
      EXPECT_GE(LinesBeforeTail(full, printed, std::string(1, serialEndOfFile)), 2 + 2)
          << printed.size() << " bytes printed";
    }
  }
}

// The terminal closed under a running print, as when its window is closed: the program sees its
// terminal go and tidies up as on SIGHUP, though there is no screen left to restore.
TEST_F(PrintEndToEnd, ClosingTheTerminalDuringAPrintTidiesUp) {
  PrintRun run(root_, "closed", FixtureDocument(1));
  TmuxSession& session = run.session();
  ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
  const Choices serial{"201", "p", "3", "s", "n", "", ""};
  ASSERT_NO_FATAL_FAILURE(ChooseOptions(session, serial));
  session.SendKeys({"b"});
  ASSERT_TRUE(WaitForRowText(session, 13, "page 1 line 2 ", kJobTimeout)) << session.Capture();
  ASSERT_FALSE(PageFilesIn(run.directory()).empty());
  const pid_t program = session.ProgramPid();
  // A second window keeps the tmux server up once the program's pane is gone.
  const std::string pane = session.Format("#{pane_id}");
  session.Tmux({"new-window", "-d"});
  session.Tmux({"kill-pane", "-t", pane});

  const auto deadline = std::chrono::steady_clock::now() + kTmuxTimeout;
  while (::kill(program, 0) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_NE(0, ::kill(program, 0)) << "the program is still running";
  EXPECT_EQ(std::vector<std::string>{}, PageFilesIn(run.directory()));
  const std::string full = ExpectedPortraitRun(LookFor(serial, 1), {1}, true, true);
  const std::string printed = run.Read("com1.pcl");
  EXPECT_GE(LinesBeforeTail(full, printed, std::string(1, serialEndOfFile)), 2 + 2)
      << printed.size() << " bytes printed";
}

// A printer that takes nothing more: the program waits on its port, and a signal must still end
// it at once rather than after the port's time-out.
TEST_F(PrintEndToEnd, TerminationWhileThePrinterTakesNothingTidiesUp) {
  const std::filesystem::path fifo = root_.path() / "printer.fifo";
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  // Opened and never read until the program has gone, so the pipe fills and stays full.
  const int printer = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(printer, 0);
  PrintRun run(root_, "stalled", FixtureDocument(20), {{"QUIRTLE_LPT1", fifo.string()}});
  TmuxSession& session = run.session();
  ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
  session.SendKeys({"b"});
  const auto queued = [printer] {
    int bytes = 0;
    return ::ioctl(printer, FIONREAD, &bytes) == 0 ? bytes : 0;
  };
  // Full, give or take one of the pipe's pages, and then no longer growing.
  const int capacity = ::fcntl(printer, F_GETPIPE_SZ);
  int previous = -1;
  ASSERT_TRUE(session.WaitUntil([&](const std::string&) {
    const int now = queued();
    const bool stalled = now >= capacity - 4096 && now == previous;
    previous = now;
    return stalled;
  })) << queued()
      << " of " << capacity << " bytes queued\n"
      << session.Capture();
  ASSERT_FALSE(session.Exited());
  const auto signalled = std::chrono::steady_clock::now();
  session.Signal(SIGTERM);
  EXPECT_EQ(128 + SIGTERM, session.WaitForExit());
  // Well inside the 10 seconds after which the port would count as timed out.
  EXPECT_LT(std::chrono::steady_clock::now() - signalled, std::chrono::seconds(5));
  ExpectTerminalRestored(session);
  EXPECT_EQ(std::vector<std::string>{}, PageFilesIn(run.directory()));

  std::string received;
  char buffer[4096];
  for (ssize_t count; (count = ::read(printer, buffer, sizeof buffer)) > 0;) {
    received.append(buffer, static_cast<std::size_t>(count));
  }
  ::close(printer);
  std::vector<int> pages;
  for (int page = 1; page <= 20; ++page) pages.push_back(page);
  const std::string full = ExpectedPortraitRun(LookFor(Choices{}, 20), pages, true, true);
  EXPECT_TRUE(full.starts_with(received)) << received.size() << " bytes received";
  EXPECT_EQ(std::string::npos, received.find(kResetString));
}

}  // namespace
}  // namespace quirtle::testing
