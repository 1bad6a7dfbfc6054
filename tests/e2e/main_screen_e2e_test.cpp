// The real program in a terminal: the main screen as a user sees it, leaving with Q, the
// refusal of a missing document, and the terminal given back in a usable state.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "support/script_run.h"
#include "support/tmux_session.h"

namespace quirtle::testing {
namespace {

constexpr const char* kMenuText = "[B]egin print, [C]hange options, [Q]uit";

class MainScreenEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure in SetUp keeps the test body from running, so without tmux each test stops
    // here with this message.
    ASSERT_TRUE(TmuxAvailable()) << "tmux is not installed; ./test installs it";
    directory_.Write("letter.txt", "Dear reader,\r\nhello.\r\n");
  }

  TmuxOptions Options(std::vector<std::string> arguments) const {
    TmuxOptions options;
    options.arguments = std::move(arguments);
    options.directory = directory_.path();
    return options;
  }

  // Takes blanks and empty lines alike as nothing shown; a capture without lines counts as blank
  // too.
  static bool Blank(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      if (line.find_first_not_of(' ') != std::string::npos) return false;
    }
    return true;
  }

  // Made anew for each test, so files left by one program run cannot reach the next test.
  TempDirectory directory_;
};

TEST_F(MainScreenEndToEnd, ShowsTheMainScreenAndQuitsWithATidyTerminal) {
  TmuxSession session(Options({"letter.txt"}));
  ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
  const std::vector<std::string> lines = session.Lines();
  ASSERT_EQ(25u, lines.size());
  // Row 10 starts with three background cells and the window's frame. Those four characters take 3
  // bytes each in UTF-8 and " LETTER.TXT" takes 11, so 23 bytes are compared.
  EXPECT_EQ("\u2591\u2591\u2591\u2588 LETTER.TXT", lines[9].substr(0, 3 * 3 + 3 + 11));
  EXPECT_NE(std::string::npos, lines[22].find("Corvidane Software")) << lines[22];
  EXPECT_FALSE(session.CursorVisible());

  session.SendKeys({"q"});
  EXPECT_EQ(0, session.WaitForExit());
  const std::vector<std::string> after = session.Lines();
  EXPECT_TRUE(Blank(after)) << session.Capture();
  EXPECT_TRUE(session.CursorVisible());
  // tmux reports 0 when the normal screen is showing, so the program must have left the alternate
  // one.
  EXPECT_EQ("0", session.Format("#{alternate_on}"));
  EXPECT_EQ((std::vector<std::string>{"letter.txt"}), directory_.Entries());
}

TEST_F(MainScreenEndToEnd, EditingKeysOfTheTerminalReachTheFieldEditor) {
  TmuxSession session(Options({"letter.txt"}));
  ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
  session.SendKeys({"c"});
  ASSERT_TRUE(session.WaitForText("Please select a graphics border")) << session.Capture();
  EXPECT_TRUE(session.CursorVisible());
  // The border's input field starts at row 16, column 69, and the cursor has to be there before
  // keys are sent to it.
  EXPECT_EQ((std::pair<int, int>{16, 69}), session.CursorRowColumn());
  // Delete is an escape sequence; Esc alone ends each of the six fields after the border.
  session.SendKeys({"DC", "DC", "DC", "2", "0", "1", "Enter"});
  ASSERT_TRUE(session.WaitForText("Orientation:")) << session.Capture();
  for (int field = 0; field < 6; ++field) session.SendKeys({"Escape"});
  // Back at the menu, the cursor is hidden again.
  ASSERT_TRUE(session.WaitUntil([&session](const std::string&) {
    return !session.CursorVisible();
  })) << session.Capture();
  // Lines count from 0, so this is row 5, which holds the border's value.
  const std::string panelRow = session.Lines().at(4);
  // Character 201 of the PC's set is the double-line upper left corner, U+2554 in Unicode.
  EXPECT_NE(std::string::npos, panelRow.find("201 \u2554")) << panelRow;
  session.SendKeys({"q"});
  EXPECT_EQ(0, session.WaitForExit());
}

TEST_F(MainScreenEndToEnd, WithoutUnicodeTheScreenUsesAsciiStandIns) {
  TmuxOptions options = Options({"letter.txt"});
  options.locale = "C";
  TmuxSession session(options);
  ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
  EXPECT_EQ(std::string(80, '#'), session.Lines().at(0));
  // Three background cells and the frame in column 4 make the four signs before the blank and the
  // name.
  EXPECT_EQ("#### LETTER.TXT", session.Lines().at(9).substr(0, 15));
  session.SendKeys({"q"});
  EXPECT_EQ(0, session.WaitForExit());
}

TEST_F(MainScreenEndToEnd, MissingDocumentIsRefusedOnStandardError) {
  TmuxOptions options = Options({"absent.txt"});
  // With the message in a file it can be compared whole, and the terminal itself must stay blank.
  options.stderrToFile = true;
  TmuxSession session(options);
  EXPECT_EQ(2, session.WaitForExit());
  EXPECT_EQ("Quirtle - Error.  No file name specified or File Not Found.\n", session.Errors());
  EXPECT_TRUE(Blank(session.Lines())) << session.Capture();
}

TEST_F(MainScreenEndToEnd, TooSmallTerminalGetsANoticeUntilResized) {
  TmuxSession session(Options({"letter.txt"}));
  ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
  // 70 columns are too few although 25 rows are enough, so the notice here comes from the width
  // alone.
  session.Resize(70, 25);
  ASSERT_TRUE(session.WaitForText("at least 80 x 24")) << session.Capture();
  // The notice has to replace the screen, not just be written over a part of it.
  EXPECT_EQ(std::string::npos, session.Capture().find(kMenuText));
  // With 24 rows everything but the empty bottom row is shown.
  session.Resize(80, 24);
  ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
  // Index 22 is row 23, the banner, which still fits when only row 25 is lost.
  EXPECT_NE(std::string::npos, session.Lines().at(22).find("Corvidane Software"));
  // Keys still reach the program while it is resized.
  session.SendKeys({"Q"});
  EXPECT_EQ(0, session.WaitForExit());
}

TEST_F(MainScreenEndToEnd, TerminationSignalRestoresTheTerminal) {
  TmuxSession session(Options({"letter.txt"}));
  ASSERT_TRUE(session.WaitForText(kMenuText)) << session.Capture();
  session.Signal(SIGTERM);
  // SIGTERM is 15, so the status is 143. No key is sent, so the program has to leave its wait for
  // one because of the signal.
  EXPECT_EQ(128 + SIGTERM, session.WaitForExit());
  EXPECT_TRUE(Blank(session.Lines())) << session.Capture();
  EXPECT_TRUE(session.CursorVisible());
}

TEST_F(MainScreenEndToEnd, WithoutATerminalTheProgramSaysSoAndFails) {
  // Standard input from a file: the program must not try to drive it as a terminal.
  const std::string command = std::string("cd '") + directory_.path().string() + "' && '" +
                              QUIRTLE_BINARY + "' letter.txt </dev/null >out 2>err";
  // Run through the shell instead of tmux, which would supply a terminal. The cd comes first, so
  // out and err are created in the test's directory.
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  // system returns a wait status, from which the exit status must be taken. It is 1 here, apart
  // from the 2 of a refused document.
  EXPECT_EQ(1, WEXITSTATUS(status));
  EXPECT_EQ("quirtle: standard input and output must be a terminal\n", directory_.Read("err"));
  // Output is a file too, and not even a control sequence may have been written to it.
  EXPECT_EQ("", directory_.Read("out"));
}

}  // namespace
}  // namespace quirtle::testing
