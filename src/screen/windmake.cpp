/*
 * Draws framed windows by composing whole lines of text and writing them as character and
 * attribute pairs into video memory. MakeWindow settles the colour and frame style, asks
 * WindowFrames for the rectangles to draw, and passes each to DrawFrame, which sets the title into
 * the top line and sends the lines through FastWrite. The shadow comes last and recolours the
 * characters already on the screen. The text output position and colours play no part, and
 * positions are not clipped, so the caller must supply a window whose frame fits the screen.
 */
#include "screen/windmake.h"

#include <cmath>

#include "platform/video_memory.h"

namespace quirtle {

namespace {

// Colour 8 on background 0, so the characters under a shadow stay readable but dark.
constexpr std::uint8_t kShadowAttribute = 8;

// One side character serves both the left and the right edge.
struct FrameCharacters {
  char topLeft, topBar, topRight, side, bottomLeft, bottomBar, bottomRight;
};

// Indexed directly by frameStyle; MakeWindow's limit of 4 has to follow the number of rows here.
constexpr FrameCharacters kFrameStyles[] = {
    {' ', ' ', ' ', ' ', ' ', ' ', ' '},
    {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xC4', '\xD9'},
    {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xCD', '\xBC'},
    {'\xD6', '\xC4', '\xB7', '\xBA', '\xD3', '\xC4', '\xBD'},
    {'\xDB', '\xDF', '\xDB', '\xDB', '\xDB', '\xDC', '\xDB'},
};

// The rectangle is the interior, so each line is two characters wider than it and starts one
// column to its left. The middle lines carry spaces between the sides, which clears whatever the
// interior showed before.
void DrawFrame(const WindowRectangle& frame, const FrameCharacters& style, int attribute,
               std::string_view title) {
  const std::size_t width = static_cast<std::size_t>(frame.lastColumn - frame.firstColumn + 1);
  const std::string top =
      TopLineWithTitle(style.topLeft + std::string(width, style.topBar) + style.topRight, title);
  const std::string middle = style.side + std::string(width, ' ') + style.side;
  const std::string bottom =
      style.bottomLeft + std::string(width, style.bottomBar) + style.bottomRight;
  FastWrite(top, frame.firstRow - 1, frame.firstColumn - 1, attribute);
  for (int row = frame.firstRow; row <= frame.lastRow; ++row) {
    FastWrite(middle, row, frame.firstColumn - 1, attribute);
  }
  FastWrite(bottom, frame.lastRow + 1, frame.firstColumn - 1, attribute);
}

// Reads the cells back, both end columns included, so that writing the result to the same place
// changes only the colour.
std::string ShownCharacters(int row, int firstColumn, int lastColumn) {
  std::string shown;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    shown += static_cast<char>(CellCharacter(row, column));
  }
  return shown;
}

}  // namespace

std::string TopLineWithTitle(std::string topLine, std::string_view title) {
  const std::size_t length = topLine.size();
  // The title needs its two brackets and at least three cells of frame line besides. At the limit,
  // a title of 65 in a line of 70 lands on position 35 - 33 = 2, so the corners survive.
  if (title.empty() || title.size() + 5 > length) return topLine;
  const double centre =
      static_cast<double>(length) / 2.0 - static_cast<double>(title.size() + 1) / 2.0;
  // nearbyint rounds a half to the even neighbour in the default rounding mode.
  const auto position = static_cast<std::size_t>(std::nearbyint(centre));
  const std::string bracketed = "[" + std::string(title) + "]";
  // The position is 1-based: a title of 5 in a line of 70 gives 35 - 3 = 32, which is index 31. As
  // many characters go in as come out, so the line keeps its length.
  topLine.replace(position - 1, bracketed.size(), bracketed);
  return topLine.substr(0, length);
}

std::vector<WindowRectangle> WindowFrames(const WindowArguments& window) {
  const WindowRectangle full{window.firstColumn, window.lastColumn, window.firstRow,
                             window.lastRow};
  if (window.explode == 0) return {full};
  const int halfColumns = (window.lastColumn - window.firstColumn) / 2;
  const int halfRows = (window.lastRow - window.firstRow) / 2;
  // The seed at the centre is one or two cells wide and high, depending on whether the difference
  // is even or odd. Columns 5 to 72 give a half of 33 and a seed of 38 to 39. It is grown before
  // it is first stored.
  WindowRectangle current{window.firstColumn + halfColumns, window.lastColumn - halfColumns,
                          window.firstRow + halfRows, window.lastRow - halfRows};
  std::vector<WindowRectangle> frames;
  // The caller keeps the window on the screen; the bound only stops a malformed one from spinning.
  for (int step = 0; step < 200; ++step) {
    // Columns move three at a time and rows one at a time. Clamping to the full rectangle lets the
    // equality test below succeed when the distance is not a multiple of three.
    if (full.firstColumn < current.firstColumn) {
      current.firstColumn = std::max(current.firstColumn - 3, full.firstColumn);
    }
    if (full.lastColumn > current.lastColumn) {
      current.lastColumn = std::min(current.lastColumn + 3, full.lastColumn);
    }
    if (full.firstRow < current.firstRow) --current.firstRow;
    if (full.lastRow > current.lastRow) ++current.lastRow;
    // Storing before the test means a window too small to grow still yields one frame.
    frames.push_back(current);
    if (current == full) break;
  }
  return frames;
}

void MakeWindow(WindowArguments& window) {
  // Only the low three background bits count, which keeps the top attribute bit out of it: 14 on 9
  // gives 1 x 16 + 14 = 30.
  const int attribute = (window.background & 7) * 16 + window.foreground;
  // An out-of-range style becomes the blank frame, and the caller sees the change. This must
  // precede the table lookup.
  if (window.frameStyle < 0 || window.frameStyle > 4) window.frameStyle = 0;
  const FrameCharacters& style = kFrameStyles[window.frameStyle];
  for (const WindowRectangle& frame : WindowFrames(window)) {
    DrawFrame(frame, style, attribute, window.title);
  }
  if (window.shadow != 0) {
    const int shadowColumn = window.lastColumn + 2;
    // The frame's right edge is lastColumn + 1, so the shadow starts one further. Without room for
    // it the bottom strip is dropped too, and the cleared field tells the caller.
    if (shadowColumn < 1 || shadowColumn > kScreenColumns) {
      window.shadow = 0;
    } else {
      for (int row = window.firstRow; row < window.lastRow + 2; ++row) {
        FastWrite(ShownCharacters(row, shadowColumn, shadowColumn + 1), row, shadowColumn,
                  kShadowAttribute);
      }
      // The row just below the frame, starting two columns in from its left edge and running on
      // beneath the right-hand strip.
      const int bottomRow = window.lastRow + 2;
      FastWrite(ShownCharacters(bottomRow, window.firstColumn + 1, window.lastColumn + 3),
                bottomRow, window.firstColumn + 1, kShadowAttribute);
    }
  }
  // A second call with the same arguments then draws the window in one go.
  window.explode = 0;
}

void FastWrite(std::string_view text, int row, int column, int attribute) {
  if (text.empty()) return;
  // The adapter test picks the text segment; this machine's one page stands for both.
  std::size_t offset = (static_cast<std::size_t>(row - 1) * video.biosColumns +
                        static_cast<std::size_t>(column - 1)) *
                       2;
  for (char character : text) {
    PokeVideoByte(offset, static_cast<std::uint8_t>(character));
    // The attribute follows its character in memory, and only its low byte is kept.
    PokeVideoByte(offset + 1, static_cast<std::uint8_t>(attribute & 0xFF));
    offset += 2;
  }
}

}  // namespace quirtle
