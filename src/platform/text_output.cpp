/*
 * Writes text into the shared video memory at a cursor of its own, textOutput, then copies that
 * cursor to the hardware one. PrintText sends runs of plain characters through PutRowRun and
 * leaves wrapping and tabs to PutCharacter. A filled row parks the column at 81, so the wrap, and
 * the scroll it may need, waits for the next character or line end.
 */
#include "platform/text_output.h"

#include "platform/bios_video.h"
#include "platform/failure.h"
#include "platform/video_memory.h"

namespace quirtle {

TextOutput textOutput;

namespace {

void ScrollIfPastBottom() {
  if (textOutput.row > kScreenRows) {
    BiosScrollUp(1, 1, kScreenRows, kScreenColumns, 1, textOutput.attribute);
    textOutput.row = kScreenRows;
  }
}

void SyncHardwareCursor() {
  video.cursorRow = textOutput.row;
  // The parked column 81 has no cell, so the hardware cursor stays on column 80.
  video.cursorColumn = textOutput.column > kScreenColumns ? kScreenColumns : textOutput.column;
}

void PutCharacter(std::uint8_t character) {
  if (textOutput.column > kScreenColumns) {
    textOutput.column = 1;
    ++textOutput.row;
    ScrollIfPastBottom();
  }
  PutCell(textOutput.row, textOutput.column, character, textOutput.attribute);
  ++textOutput.column;
}

}  // namespace

void ResetTextOutput() {
  textOutput = TextOutput{};
}

void Locate(int row, int column) {
  if (row < 1 || row > kScreenRows || column < 1 || column > kScreenColumns) {
    throw RuntimeFailure{failure::kIllegalFunctionCall};
  }
  textOutput.row = row;
  textOutput.column = column;
  // Setting just this bit keeps the cursor's shape in the other bits.
  video.cursorStartLine = static_cast<std::uint8_t>(video.cursorStartLine | kCursorHiddenBit);
  SyncHardwareCursor();
  ++video.generation;
}

void SetColors(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    throw RuntimeFailure{failure::kIllegalFunctionCall};
  }
  // Blink is bit 7 of the attribute, the background bits 4 to 6. Foreground 30 on background 1
  // gives 0x80 | 0x10 | 0x0E = 0x9E.
  const int blink = foreground >= 16 ? 0x80 : 0;
  textOutput.attribute =
      static_cast<std::uint8_t>(blink | ((background & 7) << 4) | (foreground & 15));
  if (video.borderColour != 0) {
    video.borderColour = 0;
    ++video.generation;
  }
}

namespace {

// Puts the characters that fit on the rest of the row, up to the first one text output acts on,
// straight into video memory; returns how many it put. Pagination writes every line of a
// document through here.
std::size_t PutRowRun(std::string_view text) {
  if (textOutput.column > kScreenColumns) return 0;
  const std::size_t room = static_cast<std::size_t>(kScreenColumns - textOutput.column + 1);
  std::size_t run = 0;
  bool changed = false;
  // Relies on Locate and ScrollIfPastBottom keeping the row within 1 to 25. Row 3, column 1 gives
  // (2 * 80 + 0) * 2 = 320.
  std::size_t offset =
      static_cast<std::size_t>((textOutput.row - 1) * kScreenColumns + (textOutput.column - 1)) * 2;
  for (; run < text.size() && run < room; ++run, offset += 2) {
    const auto character = static_cast<std::uint8_t>(text[run]);
    if (character == 7 || character == 9 || character == 10 || character == 13) break;
    changed = changed || video.bytes[offset] != character ||
              video.bytes[offset + 1] != textOutput.attribute;
    video.bytes[offset] = character;
    video.bytes[offset + 1] = textOutput.attribute;
  }
  // One step for the whole run, and none when the same text is printed over itself.
  if (changed) ++video.generation;
  textOutput.column += static_cast<int>(run);
  return run;
}

}  // namespace

void PrintText(std::string_view text) {
  for (std::size_t index = 0; index < text.size(); ++index) {
    const std::size_t run = PutRowRun(text.substr(index));
    if (run > 0) {
      // The loop's own increment adds the last one.
      index += run - 1;
      continue;
    }
    const auto character = static_cast<std::uint8_t>(text[index]);
    switch (character) {
      case 7:
        Bell();
        break;
      case 9:
        // A tab writes at least one blank: from column 9, already a stop, it runs on to 17.
        do {
          PutCharacter(' ');
        } while ((textOutput.column - 1) % 8 != 0);
        break;
      case 10:
      case 13:
        LineEnd();
        break;
      // Reached only with the column at 81, where PutRowRun puts nothing; after this wrap the next
      // characters go by runs again.
      default:
        PutCharacter(character);
    }
  }
  SyncHardwareCursor();
}

void LineEnd() {
  textOutput.column = 1;
  ++textOutput.row;
  ScrollIfPastBottom();
  SyncHardwareCursor();
}

void ClearScreen() {
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      PutCell(row, column, ' ', textOutput.attribute);
    }
  }
  textOutput.row = 1;
  textOutput.column = 1;
  SyncHardwareCursor();
}

// On row 25 the line end scrolls, which leaves the text on row 24.
void WriteLineAt(int row, int column, std::string_view text) {
  Locate(row, column);
  PrintText(text);
  LineEnd();
}

std::string ScreenNumber(long value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  return (value < 0 ? "-" : " ") + digits + " ";
}

}  // namespace quirtle
