#pragma once
// WINDMAKE: framed, shadowed windows drawn straight into video memory. Rows and columns are
// 1-based screen positions; a window's frame lies one cell outside the interior it is given.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quirtle {

// The ten arguments of a window. MakeWindow writes back into frameStyle, explode and shadow, so
// callers set them afresh before every call.
struct WindowArguments {
  std::int16_t firstRow = 0;
  std::int16_t firstColumn = 0;
  std::int16_t lastRow = 0;
  std::int16_t lastColumn = 0;
  std::int16_t frameStyle = 0;
  std::int16_t foreground = 0;
  std::int16_t background = 0;
  std::int16_t explode = 0;
  std::int16_t shadow = 0;
  std::string title;
};

// The interior rectangle of one frame drawn while a window grows.
struct WindowRectangle {
  int firstColumn;
  int lastColumn;
  int firstRow;
  int lastRow;
  bool operator==(const WindowRectangle&) const = default;
};

// Draws the window: one frame, or with explode the growing frames from the centre, then the
// shadow. Leaves the text cursor and the text colours as they were.
void MakeWindow(WindowArguments& window);

// The rectangles MakeWindow draws, in order: one without explode, the growing steps with it.
std::vector<WindowRectangle> WindowFrames(const WindowArguments& window);

// The top frame line with the bracketed title set in, or without it when it does not fit.
std::string TopLineWithTitle(std::string topLine, std::string_view title);

// Writes text from (row, column) with one attribute straight into video memory, running on from
// column 80 to the next row; no clipping.
void FastWrite(std::string_view text, int row, int column, int attribute);

}  // namespace quirtle
