/*
 * Exercises colour arithmetic, region scrolling, screen reading and clock waits against an
 * emulated machine instead of real hardware. The screen tests reset the machine, paint a known
 * pattern into the shared video memory, call one primitive and compare the result with a copy or
 * with text taken beforehand. The wait tests run through TicksWaited, which sets the virtual
 * clock's start, advances it from the idle hook and reports the ticks that went by. Both kinds
 * work on global state, so each run has to begin with its resets.
 */
#include "screen/primitives.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/clock.h"
#include "platform/script_host.h"
#include "platform/text_output.h"
#include "platform/video_memory.h"
#include "shell/entry.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

TEST(ColorAttribute, ForegroundPlusBackgroundTimesSixteen) {
  struct Case {
    int foreground, background, attribute;
  };
  // The foreground is added unmasked, so 20 on 1 gives 20 + 16 = 36 and spills into the background
  // bits; 15 on 8 gives 15 + 128 = 143, with the top bit set.
  const Case cases[] = {{3, 15, 243}, {7, 0, 7}, {14, 1, 30}, {15, 8, 143}, {20, 1, 36}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.attribute, ColorAttribute(c.foreground, c.background))
        << c.foreground << " on " << c.background;
  }
}

// Every cell gets its own character and a colour other than the text colour.
void FillWithPattern() {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      // Letters step by one from column to column and from row to row, so a copy that is off by
      // one cell shows up. The attribute depends on the row alone and stays within 0x10 to 0x16,
      // which keeps 0x07 free as a marker.
      PutCell(row, column, static_cast<std::uint8_t>('A' + (row + column) % 26),
              static_cast<std::uint8_t>(0x10 + row % 7));
    }
  }
}

TEST(ScrollRegion, BlanksInTheTopLeftCellsColours) {
  ResetMachine();
  FillWithPattern();
  // Three colours are in play: 0x07 in the corner cell, the pattern around it and the current text
  // colours set next. Only a fill taken from the corner cell gives the expected 0x07.
  PutCell(13, 5, 'x', 0x07);
  SetColors(14, 4);
  const VideoMemory before = video;
  ScrollRegion(13, 5, 16, 72, 0);
  // The loops reach one cell beyond the rectangle on each side, so a scroll that spills over an
  // edge is caught as well.
  for (int row = 12; row <= 17; ++row) {
    for (int column = 4; column <= 73; ++column) {
      const bool inside = row >= 13 && row <= 16 && column >= 5 && column <= 72;
      EXPECT_EQ(inside ? ' ' : CharacterAt(before, row, column), CharacterAt(video, row, column));
      EXPECT_EQ(inside ? 0x07 : AttributeAt(before, row, column), AttributeAt(video, row, column))
          << row << "," << column;
    }
  }
}

TEST(ScrollRegion, OneLineMovesTheStripUp) {
  ResetMachine();
  FillWithPattern();
  const VideoMemory before = video;
  // The strip is rows 20 to 22 at full width; after one step row 20 holds the old row 21, row 21
  // the old row 22, and row 22 is blank.
  ScrollRegion(20, 1, 22, 80, 1);
  EXPECT_EQ(RowText(before, 21), RowText(video, 20));
  EXPECT_EQ(RowText(before, 22), RowText(video, 21));
  EXPECT_EQ(std::string(80, ' '), RowText(video, 22));
  for (int column = 1; column <= 80; ++column) {
    EXPECT_EQ(AttributeAt(before, 21, column), AttributeAt(video, 20, column));
    // The fill colour is the one cell (20, 1) had before the scroll, 0x10 + 20 % 7 = 0x16.
    // Afterwards that cell carries row 21's 0x10, so the expectation must come from the saved
    // copy.
    EXPECT_EQ(AttributeAt(before, 20, 1), AttributeAt(video, 22, column));
  }
  for (int row : {19, 23}) {
    EXPECT_EQ(RowText(before, row), RowText(video, row));
    EXPECT_EQ(AttributeAt(before, row, 40), AttributeAt(video, row, 40));
  }
  // ScrollRegion moves the cursor to the top-left cell before it reads the fill colour there, and
  // does not put it back.
  EXPECT_EQ(20, video.cursorRow);
  EXPECT_EQ(1, video.cursorColumn);
}

TEST(ReadScreenText, CopiesCharactersWithinTheScreen) {
  struct Case {
    const char* label;
    int row, column, count;
    std::size_t bufferLength;
    // What the buffer holds afterwards, '.' where it kept its own contents.
    std::string expected;
  };
  ResetMachine();
  FillWithPattern();
  const std::string row21 = RowText(video, 21);
  const std::string row25From75 = RowText(video, 25, 75, 80);
  // Reading from (25, 75) starts at offset 24 x 160 + 74 x 2 = 3988, and six cells later the
  // screen ends, so the last four of ten positions stay as they were. From (20, 79) the third cell
  // is already row 21, column 1.
  const Case cases[] = {
      {"row 21 whole", 21, 1, 80, 80, row21},
      {"short buffer", 21, 1, 80, 10, row21.substr(0, 10)},
      {"count below buffer", 21, 1, 3, 6, row21.substr(0, 3) + "..."},
      {"runs on to the next row", 20, 79, 4, 4, RowText(video, 20, 79, 80) + row21.substr(0, 2)},
      {"stops after row 25", 25, 75, 10, 10, row25From75 + "...."},
      {"row 26", 26, 1, 5, 5, "....."},
      {"row 0", 0, 1, 5, 5, "....."},
      {"column 0", 21, 0, 5, 5, "....."},
      {"column 81", 21, 81, 5, 5, "....."},
      {"count 0", 21, 1, 0, 5, "....."},
      {"count below 0", 21, 1, -3, 5, "....."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // The pattern holds only the letters A to Z, so a dot left in the buffer marks a position that
    // was not written.
    std::string buffer(c.bufferLength, '.');
    ReadScreenText(c.row, c.column, c.count, buffer);
    EXPECT_EQ(c.expected, buffer);
  }
}

// Ends a wait that never finishes, so that the test fails instead of hanging.
struct WaitRanAway {};

// Runs a wait on the virtual clock from startTick; each idle moves the clock on by stride ticks.
// Returns the ticks the wait took.
std::uint64_t TicksWaited(std::uint32_t startTick, const std::function<void()>& wait,
                          std::uint64_t stride = 1) {
  // The result is the clock's total of elapsed ticks, not a difference, so the resets must come
  // before the start tick and the hook are set.
  ResetScriptHost();
  ResetMachine();
  scriptHost.startTick = startTick;
  // An idle advances the clock by one tick itself, and the hook adds the other stride - 1. The
  // hook stays installed in the global host after this function returns, hence the capture by
  // value.
  scriptHost.onIdle = [stride] {
    if (scriptHost.elapsedTicks > 100000) throw WaitRanAway{};
    scriptHost.elapsedTicks += stride - 1;
  };
  // The exception leaves through the wait's own loop, which has no other way out while its target
  // is not met. The failure is recorded here and the remaining cases still run.
  try {
    wait();
  } catch (const WaitRanAway&) {
    ADD_FAILURE() << "the wait did not end";
  }
  return scriptHost.elapsedTicks;
}

TEST(Waits, OnTheVirtualClock) {
  // The last count of the day has 175 in its low 16 bits.
  constexpr std::uint32_t kThreeBeforeMidnight = kTicksPerDay - 3;
  struct Case {
    const char* label;
    std::uint32_t startTick;
    std::function<void()> wait;
    std::uint64_t stride;
    std::uint64_t ticks;
  };
  // Three ticks before midnight the low 16 bits are 173, so ten ticks aim at 183. The count passes
  // 174 and 175, restarts at 0 on the third tick and needs 183 more: 186 in total. On the coarse
  // clock a wait ends at the first reading at or past its target, so 5 ticks in strides of 3 take
  // 6, and 186 in strides of 4 take 188.
  const Case cases[] = {
      {"no ticks", 400000, [] { WaitTicks(0); }, 1, 0},
      {"no seconds", 400000, [] { WaitSeconds(0); }, 1, 0},
      {"five ticks", 400000, [] { WaitTicks(5); }, 1, 5},
      {"two seconds", 400000, [] { WaitSeconds(2); }, 1, 36},
      {"ticks within the day's end", kThreeBeforeMidnight, [] { WaitTicks(2); }, 1, 2},
      {"ticks across midnight", kThreeBeforeMidnight, [] { WaitTicks(10); }, 1, 10 + 176},
      {"seconds across midnight", kThreeBeforeMidnight, [] { WaitSeconds(1); }, 1, 18},
      {"seconds from the day's last tick", kTicksPerDay - 1, [] { WaitSeconds(8); }, 1, 144},
      // A host clock that moves on by several ticks between readings.
      {"ticks on a coarse clock", 400000, [] { WaitTicks(5); }, 3, 6},
      {"seconds on a coarse clock", 400000, [] { WaitSeconds(2); }, 5, 40},
      {"midnight on a coarse clock", kThreeBeforeMidnight, [] { WaitTicks(10); }, 4, 188},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(c.ticks, TicksWaited(c.startTick, c.wait, c.stride));
  }
}

}  // namespace
}  // namespace quirtle::testing
