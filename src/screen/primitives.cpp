#include "screen/primitives.h"

#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/video_memory.h"

namespace quirtle {

int ColorAttribute(int foreground, int background) { return foreground + (background & 15) * 16; }

void ScrollRegion(int topRow, int leftColumn, int bottomRow, int rightColumn, int lineCount) {
  BiosSetCursorPosition(topRow, leftColumn);
  const std::uint8_t fill = CellAttribute(topRow, leftColumn);
  BiosScrollUp(topRow, leftColumn, bottomRow, rightColumn, lineCount, fill);
}

void WaitTicks(int ticks) {
  if (ticks == 0) return;
  const auto target = static_cast<std::uint16_t>((ClockTicks() & 0xFFFF) + static_cast<std::uint32_t>(ticks));
  while ((ClockTicks() & 0xFFFF) != target) ClockIdle();
}

void WaitSeconds(int seconds) {
  if (seconds == 0) return;
  std::uint32_t target = ClockTicks() + static_cast<std::uint32_t>(seconds) * 18u;
  // The count restarts at midnight and would never reach a target beyond the day's last tick.
  if (target >= kTicksPerDay) target -= kTicksPerDay;
  while (ClockTicks() != target) ClockIdle();
}

void ReadScreenText(int row, int column, int count, std::string& buffer) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) return;
  const int wanted = std::min<int>(count, static_cast<int>(buffer.size()));
  if (wanted < 1) return;
  std::size_t offset = static_cast<std::size_t>(row - 1) * 160 + static_cast<std::size_t>(column - 1) * 2;
  for (int position = 0; position < wanted && offset < kVideoBytes; ++position, offset += 2) {
    buffer[static_cast<std::size_t>(position)] = static_cast<char>(PeekVideoByte(offset));
  }
}

}  // namespace quirtle
