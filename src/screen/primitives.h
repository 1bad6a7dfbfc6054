#pragma once
// Small screen, colour and clock primitives: colour arithmetic, clearing and scrolling a
// rectangle, waits on the PC clock, and reading characters back from the text screen.
// Rows and columns are 1-based.
#include <cstdint>
#include <string>

namespace quirtle {

// foreground + (background AND 15) x 16; a background of 8 to 15 sets the blink bit.
int ColorAttribute(int foreground, int background);

// Scrolls the rectangle up by lineCount rows (0 blanks it), filling with the colours of its
// top-left cell; the hardware cursor is left at that cell.
void ScrollRegion(int topRow, int leftColumn, int bottomRow, int rightColumn, int lineCount);

// Waits until the low 16 bits of the tick count reach their value now plus ticks.
void WaitTicks(int ticks);

// Waits until the tick count reaches its value now plus 18 ticks a second.
void WaitSeconds(int seconds);

// Copies the characters of count cells from (row, column) into the first positions of buffer,
// running on from column 80 to the next row and stopping after row 25; never changes its length.
void ReadScreenText(int row, int column, int count, std::string& buffer);

}  // namespace quirtle
