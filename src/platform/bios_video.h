#pragma once
// The BIOS video services the program calls (interrupt 10h): scroll a rectangle up, set and read
// the cursor position and shape of page 0, and teletype output of one character that keeps the
// colour already in the cell. Rows and columns are 1-based.
#include <cstdint>

namespace quirtle {

// Function 06h: scroll rows topRow..bottomRow of columns leftColumn..rightColumn up by lineCount;
// lineCount 0 blanks the whole rectangle. Incoming rows are blanks in fillAttribute.
void BiosScrollUp(int topRow, int leftColumn, int bottomRow, int rightColumn, int lineCount,
                  std::uint8_t fillAttribute);

// Functions 02h and 03h.
void BiosSetCursorPosition(int row, int column);
struct CursorShape {
  std::uint8_t startLine;
  std::uint8_t endLine;
};
// Function 01h.
void BiosSetCursorShape(CursorShape shape);
CursorShape BiosCursorShape();

// Function 0Eh: bell for code 7, otherwise the character at the cursor in the cell's own colour,
// cursor one column on (to the next row after column 80, scrolling at the bottom).
void BiosTeletype(std::uint8_t character);

// Sounds the console bell.
void Bell();

}  // namespace quirtle
