/*
 * Checks text output by printing through the public calls and reading characters, attributes and
 * cursor position back from video memory. The cases cover wrapping, scrolling, colours, tabs,
 * positions off the screen and the number format. The screen tests call ResetMachine first,
 * because the text cursor and video memory are globals that outlive a test.
 */
#include "platform/text_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/failure.h"
#include "platform/video_memory.h"
#include "shell/entry.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

TEST(TextOutput, LineEndAfterAFullRowMovesOnce) {
  ResetMachine();
  Locate(3, 1);
  PrintText(std::string(80, '#'));
  LineEnd();
  // The 80 characters leave the cursor at row 3, column 81. Wrapping at once would have put this
  // text on row 5.
  PrintText("next");
  EXPECT_EQ("next", RowText(video, 4, 1, 4));
  // A full row that runs straight on wraps once as well.
  Locate(6, 78);
  PrintText("abcde");
  EXPECT_EQ("abc", RowText(video, 6, 78, 80));
  EXPECT_EQ("de", RowText(video, 7, 1, 2));
  EXPECT_EQ(7, textOutput.row);
  // The c fills column 80, d wraps to column 1 of row 7 and e takes column 2.
  EXPECT_EQ(3, textOutput.column);
}

TEST(TextOutput, PrintChangesOnlyTheCellsItCoversInTheCurrentColours) {
  ResetMachine();
  SetColors(20, 1);
  Locate(10, 30);
  PrintText("*");
  LineEnd();
  EXPECT_EQ('*', CharacterAt(video, 10, 30));
  // 20 is blink plus colour 4, so the attribute is 0x80 | 0x10 | 0x04.
  EXPECT_EQ(0x94, AttributeAt(video, 10, 30));
  for (int column : {29, 31}) EXPECT_EQ(0x07, AttributeAt(video, 10, column));
  EXPECT_EQ(std::string(80, ' '), RowText(video, 11));
  EXPECT_EQ(0, video.borderColour);
  EXPECT_NE(0, video.cursorStartLine & kCursorHiddenBit);
}

TEST(TextOutput, WritingPastTheLastRowScrolls) {
  ResetMachine();
  for (int row = 1; row <= 25; ++row) {
    Locate(row, 1);
    PrintText("row " + std::to_string(row));
  }
  // x and y fill the last two cells; z then scrolls everything up one row before it is written.
  Locate(25, 79);
  PrintText("xyz");
  EXPECT_EQ("row 2 ", RowText(video, 1, 1, 6));
  EXPECT_EQ("row 25", RowText(video, 24, 1, 6));
  EXPECT_EQ("xy", RowText(video, 24, 79, 80));
  EXPECT_EQ("z", RowText(video, 25, 1, 1));
  LineEnd();
  EXPECT_EQ("z", RowText(video, 24, 1, 1));
  EXPECT_EQ(std::string(80, ' '), RowText(video, 25));
  EXPECT_EQ(25, textOutput.row);
}

TEST(TextOutput, LocateOffTheScreenIsFailureFive) {
  struct Position {
    int row, column;
  };
  // Each position is one step beyond a different edge.
  for (const Position position :
       {Position{0, 1}, Position{26, 1}, Position{1, 0}, Position{1, 81}}) {
    SCOPED_TRACE(std::to_string(position.row) + "," + std::to_string(position.column));
    ResetMachine();
    try {
      Locate(position.row, position.column);
      ADD_FAILURE() << "no failure";
    } catch (const RuntimeFailure& failure) {
      EXPECT_EQ(5, failure.code);
    }
  }
  ResetMachine();
  EXPECT_NO_THROW(Locate(25, 80));
}

TEST(TextOutput, TabAdvancesToTheColumnAfterTheNextMultipleOfEight) {
  struct Case {
    std::string text;
    int characterColumn;
  };
  // After seven characters the tab fills just column 8; after eight it starts at 9 and fills up to
  // 16.
  const Case cases[] = {{"\tX", 9}, {"1234567\tX", 9}, {"12345678\tX", 17}, {"123456789\tX", 17}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ResetMachine();
    // Dots in another colour show which cells the tab really overwrote.
    for (int column = 1; column <= 80; ++column) PutCell(5, column, '.', 0x1E);
    SetColors(13, 0);
    Locate(5, 1);
    PrintText(c.text);
    EXPECT_EQ('X', CharacterAt(video, 5, c.characterColumn));
    const std::string before = c.text.substr(0, c.text.find('\t'));
    EXPECT_EQ(before + std::string(c.characterColumn - 1 - before.size(), ' '),
              RowText(video, 5, 1, c.characterColumn - 1));
    EXPECT_EQ(0x0D, AttributeAt(video, 5, c.characterColumn - 1));
    EXPECT_EQ('.', CharacterAt(video, 5, c.characterColumn + 1));
  }
}

TEST(ScreenNumber, BlankOrMinusDigitsBlank) {
  EXPECT_EQ(" 61 ", ScreenNumber(61));
  EXPECT_EQ(" 0 ", ScreenNumber(0));
  EXPECT_EQ("-5 ", ScreenNumber(-5));
}

}  // namespace
}  // namespace quirtle::testing
