#include "screen/primitives.h"

#include <algorithm>

#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/video_memory.h"

namespace quirtle {

int ColorAttribute(int foreground, int background) {
  return foreground + (background & 15) * 16;
}

void ScrollRegion(int topRow, int leftColumn, int bottomRow, int rightColumn, int lineCount) {
  BiosSetCursorPosition(topRow, leftColumn);
  const std::uint8_t fill = CellAttribute(topRow, leftColumn);
  BiosScrollUp(topRow, leftColumn, bottomRow, rightColumn, lineCount, fill);
}

namespace {

// Follows the tick count from its reading now until some count it passes through satisfies
// reached. A PC busy loop sees every count; a host clock may move on by several between two
// readings, and the counts in between are taken as seen so that no target is skipped.
template <class Reached>
void WaitUntilCountSeen(std::uint32_t start, Reached reached) {
  if (reached(start)) return;
  std::uint32_t previous = start;
  for (;;) {
    const std::uint32_t now = ClockTicks();
    const std::uint32_t passed = (now + kTicksPerDay - previous) % kTicksPerDay;
    for (std::uint32_t step = 1; step <= passed; ++step) {
      if (reached((previous + step) % kTicksPerDay)) return;
    }
    previous = now;
    ClockIdle();
  }
}

}  // namespace

void WaitTicks(int ticks) {
  if (ticks == 0) return;
  const std::uint32_t start = ClockTicks();
  const auto target =
      static_cast<std::uint16_t>((start & 0xFFFF) + static_cast<std::uint32_t>(ticks));
  WaitUntilCountSeen(start, [target](std::uint32_t count) { return (count & 0xFFFF) == target; });
}

void WaitSeconds(int seconds) {
  if (seconds == 0) return;
  const std::uint32_t start = ClockTicks();
  // The count restarts at midnight and would never reach a target beyond the day's last tick.
  const std::uint32_t target = (start + static_cast<std::uint32_t>(seconds) * 18u) % kTicksPerDay;
  WaitUntilCountSeen(start, [target](std::uint32_t count) { return count == target; });
}

void ReadScreenText(int row, int column, int count, std::string& buffer) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return;
  const int wanted = std::min<int>(count, static_cast<int>(buffer.size()));
  if (wanted < 1) return;
  std::size_t offset =
      static_cast<std::size_t>(row - 1) * 160 + static_cast<std::size_t>(column - 1) * 2;
  for (int position = 0; position < wanted && offset < kVideoBytes; ++position, offset += 2) {
    buffer[static_cast<std::size_t>(position)] = static_cast<char>(PeekVideoByte(offset));
  }
}

}  // namespace quirtle
