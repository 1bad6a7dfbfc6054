/*
 * Runs the whole program on scripted keys in a temporary directory and checks the screens, exit
 * status, error text and files that come out of it. A screen is kept each time the program waits
 * for a key, so the number of kept screens also tells how often it waited. The first menu screen
 * is compared cell by cell with a model built here; the other cases look at single rows,
 * attributes or whole screens against each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/script_run.h"

namespace quirtle::testing {
namespace {

// The high four bits are the background and the low four the foreground: 0x1E is 14, yellow, on 1,
// blue.
constexpr std::uint8_t kLightGreyOnBlack = 0x07;
constexpr std::uint8_t kDarkGreyOnBlack = 0x08;
constexpr std::uint8_t kCyanOnBlue = 0x13;
constexpr std::uint8_t kBrightWhiteOnLightGrey = 0x7F;
constexpr std::uint8_t kLightCyanOnBlue = 0x1B;
constexpr std::uint8_t kLightRedOnBlue = 0x1C;
constexpr std::uint8_t kYellowOnBlue = 0x1E;
constexpr std::uint8_t kLightGreenOnBlue = 0x1A;
constexpr std::uint8_t kBrightWhiteOnBlue = 0x1F;
constexpr std::uint8_t kLightGreyOnBlue = 0x17;
// Red (4) with the blink bit, on blue.
constexpr std::uint8_t kBlinkingRedOnBlue = 0x80 | 0x10 | 0x04;

constexpr const char* kMenuLine = "[B]egin print, [C]hange options, [Q]uit";

// The main screen a user should see, built cell by cell from its layout rather than from the
// drawing code.
struct ScreenModel {
  // One row and one column larger than the screen, so that both are counted from 1 as on the
  // screen. Row 0 and column 0 are not filled in and must not be read.
  std::uint8_t character[26][81];
  std::uint8_t attribute[26][81];

  // Starts from a cleared screen, which is what must remain in the rows nothing is drawn on, such
  // as 20 to 22.
  ScreenModel() {
    for (int row = 1; row <= 25; ++row) {
      for (int column = 1; column <= 80; ++column) Put(row, column, ' ', kLightGreyOnBlack);
    }
  }
  void Put(int row, int column, std::uint8_t c, std::uint8_t a) {
    character[row][column] = c;
    attribute[row][column] = a;
  }
  // Nothing is wrapped or cut here, so the caller must pass text that ends by column 80.
  void Write(int row, int column, const std::string& text, std::uint8_t a) {
    for (char c : text) Put(row, column++, static_cast<std::uint8_t>(c), a);
  }
  // Dark grey on black over whatever character is already there.
  void Shade(int row, int firstColumn, int lastColumn) {
    for (int column = firstColumn; column <= lastColumn; ++column) {
      attribute[row][column] = kDarkGreyOnBlack;
    }
  }
  void SolidWindow(int firstFrameRow, int lastFrameRow, std::uint8_t a) {
    for (int row = firstFrameRow; row <= lastFrameRow; ++row) {
      for (int column = 4; column <= 73; ++column) {
        std::uint8_t c = ' ';
        // The sides are tested first, so the corners are full blocks too. Between them the top
        // edge is the lower-case counterpart of nothing but a half block: 223 is the upper half,
        // 220 the lower half.
        if (column == 4 || column == 73)
          c = 219;
        else if (row == firstFrameRow)
          c = 223;
        else if (row == lastFrameRow)
          c = 220;
        Put(row, column, c, a);
      }
    }
  }
};

// 176, 177, 178 and 219 are the \xB0, \xB1, \xB2 and \xDB of the program's background row, 20
// columns each.
std::uint8_t ShadeCharacter(int column) {
  if (column <= 20) return 176;
  if (column <= 40) return 177;
  if (column <= 60) return 178;
  return 219;
}

// Builds the screen in layers, later ones replacing earlier ones: background and banner, windows
// with their shadows, captions, name, marker and menu, and last the values of the default
// settings. shownName is the name as it should appear, already upper-cased.
ScreenModel ExpectedMainScreen(const std::string& shownName) {
  ScreenModel screen;
  for (int row = 1; row <= 19; ++row) {
    for (int column = 1; column <= 80; ++column) {
      screen.Put(row, column, ShadeCharacter(column), kLightGreyOnBlack);
    }
  }
  screen.Write(23, 1,
               "  Corvidane Software               LaserJet Series ][ Pamphlet Print - v2.5     ",
               kBrightWhiteOnLightGrey);
  // The frame lies one cell outside the area given to MakeWindow: rows 3 to 10 and columns 5 to 72
  // get a frame on rows 2 and 11 and columns 4 and 73.
  screen.SolidWindow(2, 11, kCyanOnBlue);
  for (int row = 3; row <= 11; ++row) screen.Shade(row, 74, 75);
  // This shadow row is also the top frame row of the lower window, which is drawn next and covers
  // columns 4 to 73. Only columns 74 and 75 of the shadow stay visible, so the two steps cannot
  // change places.
  screen.Shade(12, 6, 75);
  screen.SolidWindow(12, 17, kLightGreyOnBlack);
  for (int row = 13; row <= 17; ++row) screen.Shade(row, 74, 75);
  screen.Shade(18, 6, 75);

  screen.Write(3, 6, "Requirements:", kLightCyanOnBlue);
  screen.Write(5, 6, "Defaults:", kLightRedOnBlue);
  screen.Write(5, 19, "  Border:", kYellowOnBlue);
  screen.Write(5, 37, "Orientation:", kYellowOnBlue);
  screen.Write(5, 55, "Output:", kYellowOnBlue);
  screen.Write(6, 20, "  Sides:", kYellowOnBlue);
  screen.Write(6, 40, " Numbers:", kYellowOnBlue);
  screen.Write(7, 20, " Header:", kYellowOnBlue);
  screen.Write(8, 20, " Footer:", kYellowOnBlue);
  screen.Write(10, 6, shownName, kBrightWhiteOnBlue);
  screen.Write(10, 30, "*", kBlinkingRedOnBlue);
  screen.Write(10, 32, kMenuLine, kLightGreyOnBlue);

  // The number with a blank on either side takes columns 28 to 32, and the border character itself
  // stands in column 33.
  screen.Write(5, 28, std::string(" 255 ") + '\xFF', kLightGreenOnBlue);
  screen.Write(5, 50, "P", kLightGreenOnBlue);
  screen.Write(5, 63, "LPT1:", kLightGreenOnBlue);
  screen.Write(6, 29, "S", kLightGreenOnBlue);
  screen.Write(6, 50, "N", kLightGreenOnBlue);
  // The blank at the end brings the text to 20 characters, the length of "Use REAR paper tray.",
  // so that either hint fully covers the other.
  screen.Write(3, 21, "Use TOP paper tray. ", kLightGreenOnBlue);
  return screen;
}

// Every cell that differs, named by row and column, so a failure says where the screen is wrong.
void ExpectScreen(const ScreenModel& expected, const VideoMemory& actual) {
  int mismatches = 0;
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const int c = CharacterAt(actual, row, column);
      const int a = AttributeAt(actual, row, column);
      if (c == expected.character[row][column] && a == expected.attribute[row][column]) continue;
      // Only the first 20 differences are described, but all are counted, so the check at the end
      // still gives the total.
      if (++mismatches > 20) continue;
      // int{} makes the stream write numbers; a std::uint8_t would come out as a character.
      ADD_FAILURE() << "row " << row << " column " << column << ": expected character "
                    << int{expected.character[row][column]} << " attribute "
                    << int{expected.attribute[row][column]} << ", got " << c << " attribute " << a;
    }
  }
  EXPECT_EQ(0, mismatches);
}

TEST(MainScreen, QuitLeavesClearedScreenAndStatusZero) {
  TempDirectory directory;
  directory.Write("notes.txt", "hello\r\n");
  const RunResult result = RunScript({"notes.txt"}, Typed("q"));
  EXPECT_EQ(0, result.exitStatus);
  // One wait means that the menu was shown once and q left it. The size is asserted because the
  // next line reads element 0.
  ASSERT_EQ(1u, result.screensAtKeyWait.size());
  const VideoMemory& menu = result.screensAtKeyWait[0];
  EXPECT_EQ("NOTES.TXT", RowText(menu, 10, 6, 14));
  EXPECT_EQ(std::string(80, ' '), RowText(result.finalScreen, 1));
  EXPECT_TRUE(directory.Exists("notes.txt"));
}

TEST(MainScreen, EveryCellOfTheFirstMenuScreen) {
  TempDirectory directory;
  directory.Write("notes.txt", "hello\r\n");
  // The blanks around the argument must be gone from the name on the screen, which still starts in
  // column 6.
  const RunResult result = RunScript({"  notes.txt  "}, Typed("q"));
  ASSERT_EQ(1u, result.screensAtKeyWait.size());
  ExpectScreen(ExpectedMainScreen("NOTES.TXT"), result.screensAtKeyWait[0]);
  // The cursor's state is not part of the cells, so ExpectScreen does not cover it.
  EXPECT_NE(0, result.screensAtKeyWait[0].cursorStartLine & kCursorHiddenBit);
}

TEST(MainScreen, LongNameIsOverwrittenByMarkerAndMenuAndCutAtTheRowEnd) {
  TempDirectory directory;
  std::string name;
  while (name.size() < 90) name += "abcdefghij";
  name.resize(90);
  directory.Write(name, "text\r\n");
  const RunResult result = RunScript({name}, Typed("q"));
  ASSERT_EQ(1u, result.screensAtKeyWait.size());
  const VideoMemory& screen = result.screensAtKeyWait[0];
  std::string upper = name;
  // Enough for this name, which holds only the letters a to j.
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  // Columns 6 to 80 take the name's first 75 characters; column 31 and 71 on keep them.
  EXPECT_EQ(upper.substr(0, 24), RowText(screen, 10, 6, 29));
  EXPECT_EQ("*", RowText(screen, 10, 30, 30));
  // Column 31 lies between the marker in column 30 and the menu from column 32, so the name shows
  // through: 31 - 6 gives index 25.
  EXPECT_EQ(upper.substr(25, 1), RowText(screen, 10, 31, 31));
  EXPECT_EQ(kMenuLine, RowText(screen, 10, 32, 70));
  // The menu's 39 characters end in column 70. Column 71 is index 65 of the name, and the ten
  // characters up to column 80 end at index 74, the last of the 75 kept.
  EXPECT_EQ(upper.substr(65, 10), RowText(screen, 10, 71, 80));
  EXPECT_EQ(kBrightWhiteOnBlue, AttributeAt(screen, 10, 31));
  EXPECT_EQ(kBrightWhiteOnBlue, AttributeAt(screen, 10, 80));
  EXPECT_EQ(kBlinkingRedOnBlue, AttributeAt(screen, 10, 30));
  // Nothing of the name runs on into the frame below.
  for (int column = 5; column <= 72; ++column) EXPECT_EQ(220, CharacterAt(screen, 11, column));
}

TEST(MainScreen, MenuKeysInEitherCase) {
  for (const std::string quit : {"q", "Q"}) {
    SCOPED_TRACE(quit);
    TempDirectory directory;
    directory.Write("notes.txt", "hello\r\n");
    // A page file this run did not make. No print is started, so it must still be there at the
    // end.
    directory.Write("old.qpx", "kept");
    const RunResult result = RunScript({"notes.txt"}, Typed(quit));
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ(1u, result.screensAtKeyWait.size());
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(std::string(80, ' '), RowText(result.finalScreen, row));
      for (int column = 1; column <= 80; ++column) {
        ASSERT_EQ(kLightGreyOnBlack, AttributeAt(result.finalScreen, row, column));
      }
    }
    EXPECT_EQ((std::vector<std::string>{"notes.txt", "old.qpx"}), directory.Entries());
  }
  for (const std::string change : {"c", "C"}) {
    SCOPED_TRACE(change);
    TempDirectory directory;
    directory.Write("notes.txt", "hello\r\n");
    const RunResult result = RunScript({"notes.txt"}, Typed(change));
    // The options dialogue is waiting in its first field.
    EXPECT_TRUE(result.scriptExhausted);
    // One wait at the menu and one in the dialogue, where the script runs out of keys.
    ASSERT_EQ(2u, result.screensAtKeyWait.size());
    EXPECT_NE(RowText(result.screensAtKeyWait[0], 13), RowText(result.screensAtKeyWait[1], 13));
  }
  for (const std::string begin : {"b", "B"}) {
    SCOPED_TRACE(begin);
    TempDirectory directory;
    directory.Write("notes.txt", "hello\r\n");
    const RunResult result = RunScript({"notes.txt"}, Typed(begin));
    // The print job runs to its end without coming back to the menu.
    EXPECT_EQ(0, result.exitStatus);
    // The single wait is the menu's; with the default settings the print asks for no key.
    EXPECT_EQ(1u, result.screensAtKeyWait.size());
    EXPECT_FALSE(directory.Exists("1.qpx"));
  }
}

TEST(MainScreen, AnyOtherKeyWritesThePanelAgain) {
  TempDirectory directory;
  directory.Write("notes.txt", "hello\r\n");
  std::vector<ScriptKey> keys = Typed("x7");
  keys.push_back({key::kEnter});
  keys.push_back({key::kEscape});
  keys.push_back({key::kF1});
  keys.push_back({'q'});
  const RunResult result = RunScript({"notes.txt"}, keys);
  EXPECT_EQ(0, result.exitStatus);
  // Six keys give six waits, one before each key. The last screen is the one q is read from, so
  // the five keys before it must have changed nothing.
  ASSERT_EQ(6u, result.screensAtKeyWait.size());
  for (std::size_t wait = 1; wait < result.screensAtKeyWait.size(); ++wait) {
    EXPECT_EQ(result.screensAtKeyWait[0].bytes, result.screensAtKeyWait[wait].bytes) << wait;
  }
}

// One refused command line: files are put in the directory before the run, and label names the
// case in a failure.
struct RefusalCase {
  const char* label;
  std::vector<std::string> arguments;
  std::vector<std::string> files;
};

TEST(MainScreen, RefusalWritesOneLineToTheErrorStreamAndDrawsNothing) {
  // In the last case the arguments join to the single name "a b". Neither it nor "A B" exists, so
  // having files a and b does not help.
  const RefusalCase cases[] = {
      {"no argument", {}, {}},
      {"blanks only", {"   "}, {}},
      {"missing file", {"missing.txt"}, {"other.txt"}},
      {"two words", {"a", "b"}, {"a", "b"}},
  };
  for (const RefusalCase& refusal : cases) {
    SCOPED_TRACE(refusal.label);
    TempDirectory directory;
    for (const std::string& file : refusal.files) directory.Write(file, "x");
    const std::vector<std::string> before = directory.Entries();
    const RunResult result = RunScript(refusal.arguments, Typed("q"));
    EXPECT_EQ(2, result.exitStatus);
    EXPECT_EQ("Quirtle - Error.  No file name specified or File Not Found.\n", result.errors);
    EXPECT_TRUE(result.screensAtKeyWait.empty());
    // Blank rows alone would not tell an untouched screen from a cleared one, so the generation is
    // checked as well.
    EXPECT_EQ(0u, result.finalScreen.generation);
    for (int row = 1; row <= 25; ++row) {
      EXPECT_EQ(std::string(80, ' '), RowText(result.finalScreen, row));
    }
    EXPECT_EQ(0, result.bells);
    // Compared with the list taken after the case's own files were written, so a refused run may
    // neither add nor remove a file.
    EXPECT_EQ(before, directory.Entries());
  }
}

TEST(MainScreen, TwoWordsNameOneFileWithABlank) {
  // Where the file system tells the cases apart, "a b" is found as typed and "A B" only by the
  // second try with the upper-cased name. The screen shows the upper-cased form either way.
  for (const std::string onDisk : {"a b", "A B"}) {
    SCOPED_TRACE(onDisk);
    TempDirectory directory;
    directory.Write(onDisk, "x\r\n");
    const RunResult result = RunScript({"a", "b"}, Typed("q"));
    EXPECT_EQ(0, result.exitStatus);
    EXPECT_EQ("", result.errors);
    ASSERT_EQ(1u, result.screensAtKeyWait.size());
    EXPECT_EQ("A B", RowText(result.screensAtKeyWait[0], 10, 6, 8));
  }
}

}  // namespace
}  // namespace quirtle::testing
