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
  if (lineCount <= 0 || lineCount > height) lineCount = height;
  for (int row = topRow; row <= bottomRow; ++row) {
    const int source = row + lineCount;
    for (int column = leftColumn; column <= rightColumn; ++column) {
      if (source <= bottomRow) {
        PutCell(row, column, CellCharacter(source, column), CellAttribute(source, column));
      } else {
        PutCell(row, column, ' ', fillAttribute);
      }
    }
  }
}

void BiosSetCursorPosition(int row, int column) {
  video.cursorRow = std::clamp(row, 1, kScreenRows);
  video.cursorColumn = std::clamp(column, 1, kScreenColumns + 1);
  ++video.generation;
}

void BiosSetCursorShape(CursorShape shape) {
  video.cursorStartLine = shape.startLine;
  video.cursorEndLine = shape.endLine;
  ++video.generation;
}

CursorShape BiosCursorShape() { return {video.cursorStartLine, video.cursorEndLine}; }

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

void Bell() { HostBell(); }

}  // namespace quirtle
