/*
 * Holds the one global screen and turns 1-based rows and columns into byte offsets. Writes that
 * alter a byte step the generation count, while writes outside the page or of equal values leave
 * everything as it was.
 */
#include "platform/video_memory.h"

namespace quirtle {

VideoMemory video;

namespace {
std::size_t CellOffset(int row, int column) {
  // Two bytes a cell: row 2, column 1 is at 160, and row 25, column 80 at 3998.
  return (static_cast<std::size_t>(row - 1) * kScreenColumns +
          static_cast<std::size_t>(column - 1)) *
         2;
}
bool OnScreen(int row, int column) {
  return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
}
}  // namespace

void ResetVideoMemory() {
  video = VideoMemory{};
  // A fresh VideoMemory has all bytes zero, so blanks and their attribute are filled in here.
  for (std::size_t i = 0; i < kVideoBytes; i += 2) {
    video.bytes[i] = ' ';
    video.bytes[i + 1] = 0x07;
  }
}

std::uint8_t CellCharacter(int row, int column) {
  return OnScreen(row, column) ? video.bytes[CellOffset(row, column)] : std::uint8_t{' '};
}

std::uint8_t CellAttribute(int row, int column) {
  return OnScreen(row, column) ? video.bytes[CellOffset(row, column) + 1] : std::uint8_t{0x07};
}

void PutCell(int row, int column, std::uint8_t character, std::uint8_t attribute) {
  if (!OnScreen(row, column)) return;
  std::size_t offset = CellOffset(row, column);
  if (video.bytes[offset] == character && video.bytes[offset + 1] == attribute) return;
  video.bytes[offset] = character;
  video.bytes[offset + 1] = attribute;
  ++video.generation;
}

void PokeVideoByte(std::size_t offset, std::uint8_t value) {
  if (offset >= kVideoBytes || video.bytes[offset] == value) return;
  video.bytes[offset] = value;
  ++video.generation;
}

std::uint8_t PeekVideoByte(std::size_t offset) {
  return offset < kVideoBytes ? video.bytes[offset] : std::uint8_t{0};
}

bool IsMonochromeAdapter() {
  return (video.equipmentWord & 0x30) == 0x30;
}

bool CursorShown() {
  if (video.cursorStartLine & kCursorHiddenBit) return false;
  const int cellHeight = IsMonochromeAdapter() ? 14 : 8;
  return video.cursorStartLine <= video.cursorEndLine && video.cursorStartLine < cellHeight;
}

}  // namespace quirtle
