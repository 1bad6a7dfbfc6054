/*
 * Checks window drawing by reading characters and attributes back from the emulated video memory.
 * Tests that look at the screen reset it, usually lay down a shaded background, draw a window and
 * compare the cells in and around it. Title placement and the growing rectangles are also checked
 * through the functions that compute them, without drawing. Most windows share the interior rows 3
 * to 10 and columns 5 to 72, which puts the frame on rows 2 to 11 and columns 4 to 73.
 */
#include "screen/windmake.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/text_output.h"
#include "platform/video_memory.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

// A screen of the shade characters used behind the main windows, so a shadow shows what it
// keeps.
void FillWithShades() {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // The three characters 176 to 178 alternate by column, so text put back one column off would
      // differ. Attribute 0x07 differs from the window and shadow colours looked for against this
      // background.
      PutCell(row, column, static_cast<std::uint8_t>(176 + (column - 1) % 3), 0x07);
    }
  }
}

// The two style fields differ only for requests outside 0 to 4, which are drawn as style 0.
struct StyleCase {
  std::int16_t frameStyle;
  std::int16_t styleDrawn;
  // top-left, top bar, top-right, side, bottom-left, bottom bar, bottom-right
  std::uint8_t characters[7];
};

TEST(MakeWindow, FrameStyles) {
  const StyleCase cases[] = {
      {0, 0, {32, 32, 32, 32, 32, 32, 32}},        {1, 1, {218, 196, 191, 179, 192, 196, 217}},
      {2, 2, {201, 205, 187, 186, 200, 205, 188}}, {3, 3, {214, 196, 183, 186, 211, 196, 189}},
      {4, 4, {219, 223, 219, 219, 219, 220, 219}}, {7, 0, {32, 32, 32, 32, 32, 32, 32}},
      {-1, 0, {32, 32, 32, 32, 32, 32, 32}},
  };
  for (const StyleCase& style : cases) {
    SCOPED_TRACE(style.frameStyle);
    ResetVideoMemory();
    FillWithShades();
    // Interior rows 5 to 7, columns 10 to 14; frame rows 4 to 8, columns 9 to 15.
    WindowArguments window{5, 10, 7, 14, style.frameStyle, 14, 9, 0, 0, ""};
    MakeWindow(window);
    // The style actually drawn is written back, so requests for 7 and -1 both come back as 0.
    EXPECT_EQ(style.styleDrawn, window.frameStyle);
    const auto* c = style.characters;
    // The interior is five columns wide, so each line is seven characters: a corner or side, five
    // cells, and a corner or side.
    const std::string top = std::string(1, char(c[0])) + std::string(5, char(c[1])) + char(c[2]);
    const std::string middle = std::string(1, char(c[3])) + std::string(5, ' ') + char(c[3]);
    const std::string bottom = std::string(1, char(c[4])) + std::string(5, char(c[5])) + char(c[6]);
    const VideoMemory& screen = video;
    EXPECT_EQ(top, RowText(screen, 4, 9, 15));
    for (int row = 5; row <= 7; ++row) EXPECT_EQ(middle, RowText(screen, row, 9, 15));
    EXPECT_EQ(bottom, RowText(screen, 8, 9, 15));
    // Background 9 keeps only its low three bits: yellow on blue.
    for (int row = 4; row <= 8; ++row) {
      for (int column = 9; column <= 15; ++column) {
        EXPECT_EQ(0x1E, AttributeAt(screen, row, column)) << row << "," << column;
      }
    }
    // Nothing outside the frame changes.
    for (int row : {3, 9}) EXPECT_EQ(0x07, AttributeAt(screen, row, 12));
    for (int column : {8, 16}) EXPECT_EQ(0x07, AttributeAt(screen, 6, column));
  }
}

struct TitleCase {
  std::size_t lineLength;
  std::size_t titleLength;
  // 1-based position of "[" in the top line, 0 when the title does not fit.
  std::size_t position;
};

TEST(MakeWindow, TitlePlacement) {
  // The position is half the line less half of the title length plus one. For 70 and 5 that is 35
  // - 3 = 32. A title fits while its length plus 5 does not exceed the line, so 65 fits in 70 and
  // 66 does not.
  const TitleCase cases[] = {
      {70, 5, 32},
      {70, 65, 2},
      {70, 66, 0},
      // Halves go to the even neighbour: 35.5 - 3 = 32.5 and 36.5 - 3 = 33.5.
      {70, 4, 32},
      {73, 5, 34},
      {71, 6, 32},
      {10, 5, 2},
      {10, 6, 0},
  };
  for (const TitleCase& title : cases) {
    SCOPED_TRACE(std::to_string(title.lineLength) + " " + std::to_string(title.titleLength));
    // Distinct corner characters reveal a title that overwrites either end of the line.
    const std::string line = "<" + std::string(title.lineLength - 2, '-') + ">";
    const std::string text(title.titleLength, 'T');
    const std::string placed = TopLineWithTitle(line, text);
    ASSERT_EQ(line.size(), placed.size());
    // A title that does not fit leaves the line untouched. The loop must go on here, since
    // position 0 less one would wrap round to a huge index below.
    if (title.position == 0) {
      EXPECT_EQ(line, placed);
      continue;
    }
    std::string expected = line;
    expected.replace(title.position - 1, text.size() + 2, "[" + text + "]");
    EXPECT_EQ(expected, placed);
  }
}

TEST(MakeWindow, TitleInTheTopLineOfTheScreen) {
  for (const std::int16_t style : {std::int16_t{0}, std::int16_t{2}}) {
    SCOPED_TRACE(style);
    ResetVideoMemory();
    FillWithShades();
    WindowArguments window{3, 5, 10, 72, style, 7, 1, 0, 0, "Hello"};
    MakeWindow(window);
    const char bar = style == 0 ? ' ' : '\xCD';
    // The top line is 70 characters: a corner and 30 bars put the bracket at position 32, the
    // bracketed title takes 7, and 31 bars and a corner fill the remaining 32. With style 0 the
    // bars are spaces, yet the title is still set in.
    const std::string expected = std::string(1, style == 0 ? ' ' : '\xC9') + std::string(30, bar) +
                                 "[Hello]" + std::string(31, bar) + (style == 0 ? ' ' : '\xBB');
    EXPECT_EQ(expected, RowText(video, 2, 4, 73));
  }
}

TEST(MakeWindow, ExplodeGrowsInElevenFramesAndEndsAsOneFrame) {
  WindowArguments window{3, 5, 10, 72, 4, 3, 1, 1, 1, ""};
  const std::vector<WindowRectangle> frames = WindowFrames(window);
  // The seed is columns 38 to 39 and rows 6 to 7. The rows are full after three steps, but the
  // left edge has 33 columns to go at three a step, which makes eleven frames.
  ASSERT_EQ(11u, frames.size());
  EXPECT_EQ((WindowRectangle{35, 42, 5, 8}), frames.front());
  EXPECT_EQ((WindowRectangle{32, 45, 4, 9}), frames[1]);
  EXPECT_EQ((WindowRectangle{5, 72, 3, 10}), frames.back());
  // No column edge moves inward from one frame to the next, so a later frame hides the sides of
  // the one before.
  for (std::size_t step = 1; step < frames.size(); ++step) {
    EXPECT_LE(frames[step].firstColumn, frames[step - 1].firstColumn);
    EXPECT_GE(frames[step].lastColumn, frames[step - 1].lastColumn);
  }

  ResetVideoMemory();
  FillWithShades();
  WindowArguments plain{3, 5, 10, 72, 4, 3, 1, 0, 1, ""};
  MakeWindow(plain);
  EXPECT_EQ(0, plain.explode);
  // A copy of the screen with the window drawn in a single frame, kept as the reference for the
  // exploding one.
  const VideoMemory drawnAtOnce = video;
  EXPECT_EQ(1u, WindowFrames(plain).size());

  // The background has to be laid down afresh, because the shadow keeps the characters it finds
  // and the comparison covers the cells outside the window too.
  ResetVideoMemory();
  FillWithShades();
  MakeWindow(window);
  EXPECT_EQ(0, window.explode);
  // The shadow had room, so its flag survives, while explode is cleared once the growing is done.
  EXPECT_EQ(1, window.shadow);
  EXPECT_EQ(drawnAtOnce.bytes, video.bytes);
}

TEST(MakeWindow, ShadowKeepsCharactersInDarkGrey) {
  ResetVideoMemory();
  FillWithShades();
  const VideoMemory before = video;
  WindowArguments window{3, 5, 10, 72, 4, 3, 1, 0, 1, ""};
  MakeWindow(window);
  EXPECT_EQ(1, window.shadow);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const bool inFrame = row >= 2 && row <= 11 && column >= 4 && column <= 73;
      // With lastRow 10 and lastColumn 72, the right strip is columns 74 and 75 from row 3 down,
      // and the bottom strip is row 12 from column 6 to 75. The two overlap in the corner.
      const bool inShadow = (row >= 3 && row <= 12 && (column == 74 || column == 75)) ||
                            (row == 12 && column >= 6 && column <= 75);
      if (inFrame) continue;
      // Characters must match inside the shadow as well as outside it; only the attribute tells
      // the two apart.
      EXPECT_EQ(CharacterAt(before, row, column), CharacterAt(video, row, column));
      EXPECT_EQ(inShadow ? 0x08 : 0x07, AttributeAt(video, row, column)) << row << "," << column;
    }
  }
}

TEST(MakeWindow, ShadowWithoutRoomIsDroppedAndReported) {
  ResetVideoMemory();
  FillWithShades();
  // The frame's right edge still fits in column 80, but the shadow would start at 79 + 2 = 81. The
  // window itself is drawn in 0x07, so a 0x08 anywhere on the screen could only come from a
  // shadow.
  WindowArguments window{3, 5, 10, 79, 1, 7, 0, 0, 1, ""};
  MakeWindow(window);
  EXPECT_EQ(0, window.shadow);
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      EXPECT_NE(0x08, AttributeAt(video, row, column)) << row << "," << column;
    }
  }
}

TEST(MakeWindow, LeavesTextOutputWhereItWas) {
  ResetVideoMemory();
  ResetTextOutput();
  SetColors(12, 4);
  Locate(20, 7);
  // Title, explode and shadow are all on, so each drawing path runs before the text state is
  // checked.
  WindowArguments window{3, 5, 10, 72, 4, 3, 1, 1, 1, "Title"};
  MakeWindow(window);
  EXPECT_EQ(20, textOutput.row);
  EXPECT_EQ(7, textOutput.column);
  // Colour 12 on 4 is 4 x 16 + 12 = 0x4C, the value set before the window was drawn in 3 on 1.
  EXPECT_EQ(0x4C, textOutput.attribute);
}

TEST(FastWrite, RunsOnToTheNextRowAndEmptyTextWritesNothing) {
  ResetVideoMemory();
  // Row 4, column 79 is offset (3 x 80 + 78) x 2 = 636, so the third character falls on 640, the
  // first cell of row 5.
  FastWrite("abcd", 4, 79, 0x1F);
  EXPECT_EQ("ab", RowText(video, 4, 79, 80));
  EXPECT_EQ("cd", RowText(video, 5, 1, 2));
  EXPECT_EQ(0x1F, AttributeAt(video, 5, 2));
  EXPECT_EQ(0x07, AttributeAt(video, 5, 3));
  // An unchanged generation shows that empty text touches no video memory at all, which looking at
  // a single cell could not.
  const std::uint64_t generation = video.generation;
  FastWrite("", 1, 1, 0x70);
  EXPECT_EQ(generation, video.generation);
  EXPECT_EQ(0x07, AttributeAt(video, 1, 1));
}

}  // namespace
}  // namespace quirtle::testing
