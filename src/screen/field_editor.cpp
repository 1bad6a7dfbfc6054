/*
 * Edits a fixed-length text in place on one screen row. EditField paints the template, then loops
 * over keys: HandleKey changes the FieldEdit state or the caller's buffer, and the loop ends when
 * an active exit key gives an index of 0 or more. Input positions are mapped to the blanks of the
 * template, so fixed characters are skipped. Each change keeps the buffer's length, which Redraw
 * and the cursor placement rely on. The cursor's place and shape are saved before the edit and put
 * back after it.
 */
#include "screen/field_editor.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "platform/bios_video.h"
#include "platform/keyboard.h"
#include "platform/video_memory.h"

namespace quirtle {

namespace {

namespace editing_key {
constexpr std::int16_t kBackspace = 8;
constexpr std::int16_t kCtrlBackspace = 127;
constexpr std::int16_t kHome = -71;
constexpr std::int16_t kEnd = -79;
constexpr std::int16_t kLeft = -75;
constexpr std::int16_t kRight = -77;
constexpr std::int16_t kInsert = -82;
constexpr std::int16_t kDelete = -83;
constexpr std::int16_t kCtrlEnd = -117;
constexpr std::int16_t kCtrlHome = -119;
}  // namespace editing_key

constexpr std::uint8_t kBellCode = 7;

// Each shape is a first and last scan line. Insert mode starts higher, so its cursor is taller
// than the overtype one.
constexpr CursorShape kColourOvertypeShape{6, 7};
constexpr CursorShape kColourInsertShape{4, 7};
constexpr CursorShape kMonochromeOvertypeShape{11, 12};
constexpr CursorShape kMonochromeInsertShape{9, 12};
// Below the character cell of a colour adapter, so the cursor does not flicker along a redraw.
constexpr CursorShape kRedrawShape{11, 12};

// The state of one edit; nothing of it outlives the call.
struct FieldEdit {
  std::string_view allowedChars;
  // This is the caller's own string, so changes take effect at once and no exit key undoes them.
  std::string& buffer;
  int row;
  int column;
  // Template offset of each input position, and one more entry for the place after the last.
  std::vector<int> positionMap;
  int activeExitKeys;
  bool monochrome;
  bool insertMode = false;
  // Runs from 0 to buffer.size(); the top value means just past the last position, where nothing
  // can be typed.
  std::size_t position = 0;
  // A key already read but not yet acted on; 0 means there is none.
  std::int16_t pendingKey = 0;
};

// For the template "[  /  ]" the blanks give offsets 1, 2, 4 and 5, and its size adds 7 for the
// cursor past the end. An empty template with two positions gives 0, 1 and 2.
std::vector<int> PositionMap(std::string_view fieldTemplate, std::size_t inputPositions) {
  std::vector<int> map;
  for (std::size_t offset = 0; offset < fieldTemplate.size(); ++offset) {
    if (fieldTemplate[offset] == ' ') map.push_back(static_cast<int>(offset));
  }
  map.push_back(static_cast<int>(fieldTemplate.size()));
  // A template with too few blanks would leave positions nowhere to be shown; they run on after
  // its end instead.
  while (map.size() < inputPositions + 1) map.push_back(map.back() + 1);
  return map;
}

// A count of 1 makes two keys active, Esc and Enter. Zero or less makes the whole table active,
// and a larger count is capped at the table's size.
int ActiveExitKeys(int exitKeyCount) {
  const int tableSize = static_cast<int>(kExitKeyTable.size());
  if (exitKeyCount <= 0) return tableSize;
  return std::min(exitKeyCount + 1, tableSize);
}

int ExitKeyIndex(const FieldEdit& edit, std::int16_t key) {
  for (int index = 0; index < edit.activeExitKeys; ++index) {
    if (kExitKeyTable[static_cast<std::size_t>(index)] == key) return index;
  }
  return -1;
}

void Beep() {
  BiosTeletype(kBellCode);
}

void SetModeShape(const FieldEdit& edit) {
  if (edit.monochrome) {
    BiosSetCursorShape(edit.insertMode ? kMonochromeInsertShape : kMonochromeOvertypeShape);
  } else {
    BiosSetCursorShape(edit.insertMode ? kColourInsertShape : kColourOvertypeShape);
  }
}

void PlaceCursor(const FieldEdit& edit, std::size_t position) {
  BiosSetCursorPosition(edit.row, edit.column + edit.positionMap[position]);
}

void Redraw(const FieldEdit& edit) {
  BiosSetCursorShape(kRedrawShape);
  // The cursor is placed before each character because neighbouring positions may have template
  // characters between them.
  for (std::size_t position = 0; position < edit.buffer.size(); ++position) {
    PlaceCursor(edit, position);
    BiosTeletype(static_cast<std::uint8_t>(edit.buffer[position]));
  }
  PlaceCursor(edit, edit.position);
  SetModeShape(edit);
}

std::int16_t NextKey(FieldEdit& edit) {
  if (edit.pendingKey != 0) {
    const std::int16_t key = edit.pendingKey;
    edit.pendingKey = 0;
    return key;
  }
  return ReadKey();
}

void DeleteAt(FieldEdit& edit, std::size_t position) {
  edit.buffer.erase(position, 1);
  // Erasing shortens the buffer by one, so a blank is added at the end to restore its length:
  // "abc" without its first character becomes "bc ".
  edit.buffer.push_back(' ');
  Redraw(edit);
}

void BlankPositions(FieldEdit& edit, std::size_t first, std::size_t last) {
  for (std::size_t position = first; position < last; ++position) edit.buffer[position] = ' ';
  Redraw(edit);
}

void TypeCharacter(FieldEdit& edit, char character) {
  const std::size_t length = edit.buffer.size();
  if (edit.position >= length) {
    Beep();
    return;
  }
  if (!edit.insertMode) {
    edit.buffer[edit.position] = character;
    BiosTeletype(static_cast<std::uint8_t>(character));
    ++edit.position;
    return;
  }
  // Inserting drops the last character, so it is allowed only while that one is a blank and no
  // text is lost. With "ac " and the cursor at 1, typing b gives "abc".
  if (edit.buffer.back() != ' ') {
    Beep();
    return;
  }
  edit.buffer.pop_back();
  edit.buffer.insert(edit.position, 1, character);
  Redraw(edit);
  ++edit.position;
}

// Acts on one key of the editing loop; returns the exit-key index when the key ends the edit.
int HandleKey(FieldEdit& edit, std::int16_t key) {
  const std::size_t length = edit.buffer.size();
  // Editing keys are tried first, then the active exit keys, and what remains must be a permitted
  // character. A result of -1 keeps the edit going.
  switch (key) {
    case editing_key::kInsert:
      edit.insertMode = !edit.insertMode;
      SetModeShape(edit);
      return -1;
    case editing_key::kDelete:
      if (edit.position < length) DeleteAt(edit, edit.position);
      return -1;
    case editing_key::kBackspace:
      if (edit.position > 0) {
        --edit.position;
        DeleteAt(edit, edit.position);
      }
      return -1;
    case editing_key::kLeft:
      if (edit.position > 0) {
        --edit.position;
      } else {
        Beep();
      }
      return -1;
    case editing_key::kRight:
      if (edit.position < length) {
        ++edit.position;
      } else {
        Beep();
      }
      return -1;
    case editing_key::kHome:
      edit.position = 0;
      return -1;
    case editing_key::kEnd:
      // The search starts past the end and steps back over trailing blanks, so "ab  " gives
      // position 2 and an all-blank field gives 0.
      edit.position = length;
      while (edit.position > 0 && edit.buffer[edit.position - 1] == ' ') --edit.position;
      return -1;
    case editing_key::kCtrlHome:
      edit.position = 0;
      BlankPositions(edit, 0, length);
      return -1;
    case editing_key::kCtrlEnd:
      BlankPositions(edit, edit.position, length);
      return -1;
    case editing_key::kCtrlBackspace:
      // The position under the cursor is blanked too, hence the + 1. Past the last position there
      // is nothing under it, so the length is the limit.
      BlankPositions(edit, 0, std::min(edit.position + 1, length));
      return -1;
    default:
      break;
  }
  const int exitIndex = ExitKeyIndex(edit, key);
  if (exitIndex >= 0) return exitIndex;
  // The range is tested before the key is narrowed to a char; otherwise an extended key such as
  // -30 would turn into byte 226 and might match an allowed character.
  if (key < 32 || key > 127 ||
      edit.allowedChars.find(static_cast<char>(key)) == std::string_view::npos) {
    Beep();
    return -1;
  }
  TypeCharacter(edit, static_cast<char>(key));
  return -1;
}

}  // namespace

// For 0x9E the halves change places to give 0xE9, and masking with 127 clears the top bit, leaving
// 0x69.
std::uint8_t FieldColour(int fieldAttribute) {
  return static_cast<std::uint8_t>(((fieldAttribute % 16) * 16 + fieldAttribute / 16) & 127);
}

std::int16_t EditField(std::string_view allowedChars, std::string& editBuffer,
                       std::string_view fieldTemplate, std::int16_t row, std::int16_t column,
                       std::int16_t fieldAttribute, [[maybe_unused]] std::int16_t videoPage,
                       std::int16_t exitKeyCount) {
  // The emulated adapter has display page 0 only, which is the page the program always names.
  FieldEdit edit{allowedChars,
                 editBuffer,
                 row,
                 column,
                 PositionMap(fieldTemplate, editBuffer.size()),
                 ActiveExitKeys(exitKeyCount),
                 IsMonochromeAdapter()};

  // Scrolling by 0 lines blanks the window, here just the cells under the template, and gives them
  // the field's colour. The teletype calls that follow pass no colour of their own.
  BiosScrollUp(row, column, row, column + static_cast<int>(fieldTemplate.size()) - 1, 0,
               FieldColour(fieldAttribute));
  // Saved before SetModeShape and the first cursor move, which would otherwise overwrite what has
  // to be restored.
  const int savedRow = video.cursorRow;
  const int savedColumn = video.cursorColumn;
  const CursorShape savedShape = BiosCursorShape();
  SetModeShape(edit);

  BiosSetCursorPosition(row, column);
  for (char character : fieldTemplate) BiosTeletype(static_cast<std::uint8_t>(character));
  Redraw(edit);

  // If the first key is an exit key, the edit ends with the buffer untouched. Any other key is
  // kept as pending, so that the loop handles it like the later ones.
  const std::int16_t firstKey = ReadKey();
  int exitIndex = ExitKeyIndex(edit, firstKey);
  if (exitIndex < 0) edit.pendingKey = firstKey;
  while (exitIndex < 0) {
    PlaceCursor(edit, edit.position);
    exitIndex = HandleKey(edit, NextKey(edit));
  }

  BiosSetCursorPosition(savedRow, savedColumn);
  BiosSetCursorShape(savedShape);
  return static_cast<std::int16_t>(exitIndex);
}

}  // namespace quirtle
