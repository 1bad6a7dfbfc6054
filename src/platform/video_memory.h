#pragma once
// The colour adapter's text video memory (segment B800h, display page 0) and the values of the
// BIOS data area that the program reads. Rows and columns are 1-based; a cell is a character
// byte followed by an attribute byte. Every change to the screen goes through this file.
#include <array>
#include <cstddef>
#include <cstdint>

namespace quirtle {

inline constexpr int kScreenRows = 25;
inline constexpr int kScreenColumns = 80;
inline constexpr std::size_t kVideoBytes = kScreenRows * kScreenColumns * 2;

// Cursor start lines with this bit set hide the cursor, as on the 6845 controller.
inline constexpr std::uint8_t kCursorHiddenBit = 0x20;

struct VideoMemory {
  std::array<std::uint8_t, kVideoBytes> bytes{};
  std::uint16_t biosColumns = 80;        // word at 0040:004A
  std::uint16_t biosCrtPort = 0x3D4;     // word at 0040:0063
  std::uint16_t equipmentWord = 0x0020;  // word at 0040:0010: initial video mode 80 x 25 colour
  int cursorRow = 1;
  int cursorColumn = 1;
  std::uint8_t cursorStartLine = 6;
  std::uint8_t cursorEndLine = 7;
  std::uint8_t borderColour = 0;
  // Bumped on every change, so a host can tell cheaply whether anything needs presenting.
  std::uint64_t generation = 0;
};

extern VideoMemory video;

// Blank screen in light grey on black, cursor home, default shape.
void ResetVideoMemory();

std::uint8_t CellCharacter(int row, int column);
std::uint8_t CellAttribute(int row, int column);
void PutCell(int row, int column, std::uint8_t character, std::uint8_t attribute);

// Writes one byte at a byte offset of the text page, as a program addressing B800h directly does;
// offsets beyond the page are outside the adapter's memory and change nothing.
void PokeVideoByte(std::size_t offset, std::uint8_t value);
std::uint8_t PeekVideoByte(std::size_t offset);

// Bits 4 and 5 of the equipment word both set: an 80 x 25 monochrome adapter.
bool IsMonochromeAdapter();

// True when the cursor shape shows a cursor on this adapter.
bool CursorShown();

}  // namespace quirtle
