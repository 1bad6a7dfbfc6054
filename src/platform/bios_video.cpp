/*
 * Carries out the video services on the global screen memory, where each cell is a character byte
 * followed by its attribute byte. Teletype output draws a cell, scrolls through BiosScrollUp when
 * it runs off the bottom, and leaves the cursor through BiosSetCursorPosition. Changes are counted
 * in video.generation.
 */
#include "platform/bios_video.h"

#include <algorithm>

#include "platform/host.h"
#include "platform/video_memory.h"

namespace quirtle {

void BiosScrollUp(int topRow, int leftColumn, int bottomRow, int rightColumn, int lineCount,
                  std::uint8_t fillAttribute) {
  topRow = std::clamp(topRow, 1, kScreenRows);
  bottomRow = std::clamp(bottomRow, 1, kScreenRows);
  leftColumn = std::clamp(leftColumn, 1, kScreenColumns);
  rightColumn = std::clamp(rightColumn, 1, kScreenColumns);
  if (topRow > bottomRow || leftColumn > rightColumn) return;
  const int height = bottomRow - topRow + 1;
  // A count of 0 or beyond the height blanks the whole rectangle.
  if (lineCount <= 0 || lineCount > height) lineCount = height;
  // Whole row spans at a time: pagination scrolls its window once for every line of a document.
  const auto span = [leftColumn](int row) {
    return video.bytes.begin() +
           static_cast<std::ptrdiff_t>(((row - 1) * kScreenColumns + (leftColumn - 1)) * 2);
  };
  const std::ptrdiff_t spanBytes = (rightColumn - leftColumn + 1) * 2;
  bool changed = false;
  // Goes from the top down so that each row is read before it is overwritten: scrolling rows 20 to
  // 22 by 1 copies 21 to 20, then 22 to 21, then blanks 22.
  for (int row = topRow; row <= bottomRow; ++row) {
    const auto target = span(row);
    const int source = row + lineCount;
    if (source <= bottomRow) {
      const auto from = span(source);
      // Compared before copying, so a scroll that alters nothing leaves the generation as it was.
      changed = changed || !std::equal(from, from + spanBytes, target);
      std::copy(from, from + spanBytes, target);
    } else {
      for (std::ptrdiff_t offset = 0; offset < spanBytes; offset += 2) {
        changed = changed || target[offset] != ' ' || target[offset + 1] != fillAttribute;
        target[offset] = ' ';
        target[offset + 1] = fillAttribute;
      }
    }
  }
  if (changed) ++video.generation;
}

void BiosSetCursorPosition(int row, int column) {
  video.cursorRow = std::clamp(row, 1, kScreenRows);
  // One column past the last is allowed; BiosTeletype turns it into column 1 of the next row
  // before drawing.
  video.cursorColumn = std::clamp(column, 1, kScreenColumns + 1);
  ++video.generation;
}

void BiosSetCursorShape(CursorShape shape) {
  video.cursorStartLine = shape.startLine;
  video.cursorEndLine = shape.endLine;
  ++video.generation;
}

CursorShape BiosCursorShape() {
  return {video.cursorStartLine, video.cursorEndLine};
}

void BiosTeletype(std::uint8_t character) {
  if (character == 7) {
    Bell();
    return;
  }
  int row = video.cursorRow;
  int column = video.cursorColumn;
  if (column > kScreenColumns) {
    column = 1;
    ++row;
  }
  if (row > kScreenRows) {
    // The colour for the new row is read from the bottom row before the scroll moves it.
    BiosScrollUp(1, 1, kScreenRows, kScreenColumns, 1, CellAttribute(kScreenRows, 1));
    row = kScreenRows;
  }
  PutCell(row, column, character, CellAttribute(row, column));
  ++column;
  if (column > kScreenColumns) {
    column = 1;
    ++row;
    if (row > kScreenRows) {
      BiosScrollUp(1, 1, kScreenRows, kScreenColumns, 1, CellAttribute(kScreenRows, 1));
      row = kScreenRows;
    }
  }
  BiosSetCursorPosition(row, column);
}

void Bell() {
  HostBell();
}

}  // namespace quirtle
