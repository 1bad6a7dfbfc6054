#pragma once
// Ordinary text output at the text cursor in the current colours, as the program's language
// runtime provides it: locate, colour, print, line end and clear screen. Rows and columns are
// 1-based. Printing changes only the cells it covers; writing past row 25 scrolls the screen.
#include <cstdint>
#include <string>
#include <string_view>

namespace quirtle {

struct TextOutput {
  int row = 1;
  // 81 after a character was written in column 80: the row is full, and the next character or
  // line end moves to the next row only once.
  int column = 1;
  std::uint8_t attribute = 0x07;
};

extern TextOutput textOutput;

void ResetTextOutput();

// Places the text cursor and hides the hardware cursor. A position off the screen is failure 5.
void Locate(int row, int column);

// Foreground 0 to 31 (16 and above blink) on background 0 to 7; also sets the border to black.
void SetColors(int foreground, int background);

// Writes the bytes at the cursor. Bell (7) sounds and takes no cell; tab (9) advances with
// blanks to the column after the next multiple of 8; line feed and carriage return end the line.
void PrintText(std::string_view text);

// Moves to column 1 of the next row, scrolling the screen when it was the last row.
void LineEnd();

// Fills the screen with blanks in the current colours and homes the cursor.
void ClearScreen();

// Locate, print and line end: how the program writes every text at a fixed place.
void WriteLineAt(int row, int column, std::string_view text);

// A number as the screen shows it: a blank or a minus sign, the digits, one blank.
std::string ScreenNumber(long value);

}  // namespace quirtle
