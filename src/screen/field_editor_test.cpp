/*
 * Tests the field editor both inside the program and alone. RunFields plays a scripted run of the
 * options dialogue, and FieldRun finds the screen and bell count for a given key of the field in
 * focus. EditDirectly resets the emulated machine, calls EditField itself and gathers the result,
 * the buffer and the screens. Both rely on a screen being recorded at each wait for a key, so the
 * screen at index n shows the effect of the keys before n. Settings, video state and script host
 * are globals, read after a run ends.
 */
#include "screen/field_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/bios_video.h"
#include "platform/script_host.h"
#include "platform/video_memory.h"
#include "settings/print_settings.h"
#include "shell/entry.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

using Keys = std::vector<std::int16_t>;

// Goes through unsigned char so that a byte of 128 or more stays positive; as a negative number it
// would look like an extended key.
Keys Chars(const std::string& text) {
  Keys keys;
  for (char c : text) keys.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(c)));
  return keys;
}

Keys operator+(Keys first, const Keys& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The dialogue's fields in the order it edits them.
enum class Field { kBorder, kOrientation, kOutput, kSides, kNumbers, kHeading, kFooter };
constexpr int kFieldCount = 7;

// One whole run of the options dialogue in which each field gets its keys (which end the field),
// or Enter when it has none; AtKey and BellsFor look at the field in focus.
struct FieldRun {
  RunResult result;
  // Index in the whole script of each field's first key. The menu key has index 0, so the border
  // field starts at 1.
  std::array<std::size_t, kFieldCount> firstKey{};
  Field focus = Field::kBorder;
  // The bell count noted at each wait for a key, before that key is acted on.
  std::vector<int> bellsAtKey;

  // The screen while the field in focus waits for its key number index.
  const VideoMemory& AtKey(std::size_t index) const {
    return result.screensAtKeyWait.at(firstKey[static_cast<std::size_t>(focus)] + index);
  }
  // How often the bell sounded while the field in focus acted on its key number index.
  int BellsFor(std::size_t index) const {
    // The bells a key caused are the difference between the count at its own wait and the count at
    // the next, so a later key must follow in the script.
    const std::size_t at = firstKey[static_cast<std::size_t>(focus)] + index;
    return bellsAtKey.at(at + 1) - bellsAtKey.at(at);
  }
};

FieldRun RunFields(const std::array<Keys, kFieldCount>& fieldKeys, Field focus) {
  TempDirectory directory;
  directory.Write("doc.txt", "one\r\n");
  FieldRun run;
  run.focus = focus;
  // This key opens the dialogue from the menu and takes the first place in the script.
  std::vector<ScriptKey> script{{'c'}};
  for (std::size_t field = 0; field < fieldKeys.size(); ++field) {
    // Taken before the field's keys are added, so it is the index of the first of them.
    run.firstKey[field] = script.size();
    // The dialogue goes through all the fields, so one without keys of its own still needs Enter
    // to move on.
    const Keys keys = fieldKeys[field].empty() ? Keys{key::kEnter} : fieldKeys[field];
    for (std::int16_t code : keys) script.push_back({code});
  }
  // Ends the program from the menu. Its wait also gives the last field's final key a later bell
  // count to compare with.
  script.push_back({'q'});
  run.result = RunScript({"doc.txt"}, script, [&run](ScriptHost& host) {
    // The hook refers to run, which is still alive because RunScript finishes before this function
    // returns.
    host.onWaitForKey = [&run] { run.bellsAtKey.push_back(scriptHost.bells); };
  });
  EXPECT_EQ(0, run.result.exitStatus);
  // If the script ran out, a field took more keys than it was given, and the recorded indexes
  // would no longer match the fields.
  EXPECT_FALSE(run.result.scriptExhausted);
  return run;
}

FieldRun RunField(Field field, const Keys& keys) {
  std::array<Keys, kFieldCount> fieldKeys;
  fieldKeys[static_cast<std::size_t>(field)] = keys;
  return RunFields(fieldKeys, field);
}

// The heading field: row 15 from column 23, 35 positions.
std::string HeadingField(const VideoMemory& screen) {
  return RowText(screen, 15, 23, 57);
}

TEST(FieldEditorRun, ExitKeysAcceptTheTextAsItStands) {
  struct Case {
    Keys keys;
    std::string header;
  };
  const Case cases[] = {
      {{key::kEnter}, ""},
      {{key::kEscape}, ""},
      {Chars("ab") + Keys{key::kEscape}, "ab"},
      {Chars("ab") + Keys{key::kEnter}, "ab"},
  };
  for (const Case& c : cases) {
    const FieldRun run = RunField(Field::kHeading, c.keys);
    // Escape keeps typed text just as Enter does, so the setting is "ab" in both of the longer
    // cases.
    EXPECT_EQ(c.header, printSettings.header) << c.header;
    EXPECT_EQ(0, run.result.bells);
  }
}

TEST(FieldEditorRun, EveryRefusedKeyBeepsOnceAndChangesNothing) {
  const Keys refused = {
      // Exit keys beyond the one active key.
      key::kTab, key::kShiftTab, key::kUp, key::kDown, key::kPageUp, key::kPageDown,
      key::kCtrlEnter, key::kCtrlG, key::kCtrlA, key::kF1, key::kF10, key::kShiftF1, key::kCtrlF1,
      key::kAltF1, key::kAltF10,
      // Other control codes and extended keys (Ctrl-B, Ctrl-_, Alt-A, Ctrl-Right).
      2, 31, -30, -116,
      // Codes above 127, and a character the heading does not allow.
      128, 130, 200, 255, '"'};
  // The refused keys stand between two typed letters. A final "ab" shows that none of them changed
  // the text or moved the cursor.
  const FieldRun run =
      RunField(Field::kHeading, Chars("a") + refused + Chars("b") + Keys{key::kEnter});
  for (std::size_t i = 0; i < refused.size(); ++i) {
    // The letter a is key 0 of the field, so refused key i is key 1 + i.
    EXPECT_EQ(1, run.BellsFor(1 + i)) << "key " << refused[i];
  }
  EXPECT_EQ("ab", printSettings.header);
  EXPECT_EQ(static_cast<int>(refused.size()), run.result.bells);
}

TEST(FieldEditorRun, CursorMovesWithinTheField) {
  // The border field starts as 255 at row 16, columns 69 to 71.
  struct Case {
    const char* name;
    Keys keys;
    int cursorColumn;
    int bells;
  };
  // In the second case 3 and 6 turn 255 into 365, Ctrl-End blanks the last digit, and End then
  // stops at position 2, column 71. Three positions allow three moves to the right, so the fourth
  // beeps at column 72.
  const Case cases[] = {
      {"starts at the first position", {}, 69, 0},
      {"End stops after the last non-blank", Keys{'3', '6', key::kCtrlEnd, key::kHome, key::kEnd},
       71, 0},
      {"End in an all-blank field stays at 0", {key::kCtrlHome, key::kRight, key::kEnd}, 69, 0},
      {"End in a full field goes past it", {key::kEnd}, 72, 0},
      {"Right stops just past the field",
       {key::kRight, key::kRight, key::kRight, key::kRight},
       72,
       1},
      {"Left at the start beeps", {key::kLeft}, 69, 1},
      {"Home returns to the start", {key::kRight, key::kRight, key::kHome}, 69, 0},
  };
  for (const Case& c : cases) {
    const FieldRun run = RunField(Field::kBorder, c.keys + Keys{key::kEnter});
    // The Enter added to the case has this index, so the screen is the one left by the case's own
    // keys.
    const VideoMemory& screen = run.AtKey(c.keys.size());
    EXPECT_EQ(16, screen.cursorRow) << c.name;
    EXPECT_EQ(c.cursorColumn, screen.cursorColumn) << c.name;
    EXPECT_EQ(c.bells, run.result.bells) << c.name;
  }
}

TEST(FieldEditorRun, TypingAtTheEndOfTheField) {
  // 177 fills the three positions of the border field and leaves the cursor just past it.
  struct Case {
    const char* name;
    Keys keys;
    std::string shown;
    int cursorColumn;
    std::int16_t border;
    int bells;
  };
  // Ctrl-Backspace past the last position blanks all three and leaves the cursor at column 72,
  // while Backspace first steps back to column 71.
  const Case cases[] = {
      {"a further character beeps", Chars("1775"), "177", 72, 177, 1},
      {"Del does nothing", Keys{'1', '7', '7', key::kDelete}, "177", 72, 177, 0},
      {"Backspace blanks the last position", Keys{'1', '7', '7', key::kBackspace}, "17 ", 71, 255,
       0},
      {"Ctrl-Backspace blanks every position", Keys{'1', '7', '7', key::kCtrlBackspace}, "   ", 72,
       255, 0},
  };
  for (const Case& c : cases) {
    const FieldRun run = RunField(Field::kBorder, c.keys + Keys{key::kEnter});
    const VideoMemory& screen = run.AtKey(c.keys.size());
    EXPECT_EQ(c.shown, RowText(screen, 16, 69, 71)) << c.name;
    EXPECT_EQ(c.cursorColumn, screen.cursorColumn) << c.name;
    // The expected setting is 177 only where the field still reads 177 at the end; with "17 " or
    // blanks it is 255.
    EXPECT_EQ(c.border, printSettings.borderGlyph) << c.name;
    EXPECT_EQ(c.bells, run.result.bells) << c.name;
  }
}

TEST(FieldEditorRun, EditingKeysChangeTheText) {
  const std::string full(35, 'a');
  struct Case {
    const char* name;
    Keys keys;
    std::string header;
    int bells;
  };
  // In the Ctrl-Backspace case three moves left from position 6 put the cursor on d, so positions
  // 0 to 3 are blanked and "    ef" remains. The leading blanks stay in the setting, while
  // trailing ones are not part of it. Pressing Ins twice returns to overtype, which is why the
  // full field then takes a character without a beep.
  const Case cases[] = {
      {"Ctrl-End blanks from the cursor on",
       Chars("abcdef") + Keys{key::kLeft, key::kLeft, key::kLeft, key::kCtrlEnd}, "abc", 0},
      {"Ctrl-Backspace blanks up to and under the cursor",
       Chars("abcdef") + Keys{key::kLeft, key::kLeft, key::kLeft, key::kCtrlBackspace}, "    ef",
       0},
      {"Ctrl-Home blanks all and goes to the start",
       Chars("abcdef") + Keys{key::kLeft, key::kCtrlHome} + Chars("x"), "x", 0},
      {"Del pulls the rest left", Chars("abcdef") + Keys{key::kHome, key::kDelete}, "bcdef", 0},
      {"Backspace removes the character before the cursor",
       Chars("abcdef") + Keys{key::kLeft, key::kBackspace}, "abcdf", 0},
      {"Backspace at the start does nothing", Keys{key::kBackspace} + Chars("a"), "a", 0},
      {"overtype replaces under the cursor", Chars("abc") + Keys{key::kHome} + Chars("x"), "xbc",
       0},
      {"insert pushes the rest right", Chars("ac") + Keys{key::kLeft, key::kInsert} + Chars("b"),
       "abc", 0},
      {"insert into a full field beeps", Chars(full) + Keys{key::kHome, key::kInsert} + Chars("b"),
       full, 1},
      {"overtype in a full field replaces",
       Chars(full) + Keys{key::kHome, key::kInsert, key::kInsert} + Chars("b"),
       "b" + full.substr(1), 0},
      {"letters keep their case", Chars("aBc"), "aBc", 0},
  };
  for (const Case& c : cases) {
    const FieldRun run = RunField(Field::kHeading, c.keys + Keys{key::kEnter});
    EXPECT_EQ(c.header, printSettings.header) << c.name;
    EXPECT_EQ(c.bells, run.result.bells) << c.name;
    // What the field shows is the whole buffer, trailing blanks included.
    std::string shown = c.header;
    // The setting has lost the trailing blanks, so they are put back up to the field's 35
    // positions before comparing.
    shown.resize(35, ' ');
    EXPECT_EQ(shown, HeadingField(run.AtKey(c.keys.size()))) << c.name;
  }
}

TEST(FieldEditorRun, CursorShapeFollowsTheMode) {
  const FieldRun run = RunField(Field::kHeading, Chars("a") + Keys{key::kInsert} + Chars("b") +
                                                     Keys{key::kInsert, key::kEnter});
  const std::pair<int, int> overtype{6, 7};
  const std::pair<int, int> insert{4, 7};
  // One entry for each wait: before a, before Ins, before b, before the second Ins and before
  // Enter. A change of mode therefore shows one entry after its key, and Ins itself leaves the
  // column alone.
  const std::pair<int, int> expectedShape[] = {overtype, overtype, insert, insert, overtype};
  const int expectedColumn[] = {23, 24, 24, 25, 25};
  for (std::size_t i = 0; i < std::size(expectedShape); ++i) {
    const VideoMemory& screen = run.AtKey(i);
    EXPECT_EQ(expectedShape[i],
              std::make_pair(int{screen.cursorStartLine}, int{screen.cursorEndLine}))
        << "at key " << i;
    EXPECT_EQ(15, screen.cursorRow);
    EXPECT_EQ(expectedColumn[i], screen.cursorColumn) << "at key " << i;
  }
}

TEST(FieldEditorRun, InsertModeEndsWithTheField) {
  // Heading and footer are both left in insert mode: the footer starts in overtype again, and
  // the menu's hidden cursor has the shape it had before the dialogue.
  std::array<Keys, kFieldCount> fieldKeys;
  // The heading is left while still in insert mode, so a mode that outlived the call would show in
  // the footer's first cursor.
  fieldKeys[static_cast<std::size_t>(Field::kHeading)] = {key::kInsert, 'a', key::kEnter};
  fieldKeys[static_cast<std::size_t>(Field::kFooter)] = {key::kInsert, 'b', key::kEnter};
  const FieldRun run = RunFields(fieldKeys, Field::kFooter);
  EXPECT_EQ(6, run.AtKey(0).cursorStartLine);
  EXPECT_EQ(4, run.AtKey(2).cursorStartLine);  // after its Ins
  // The first and last waits are both in the menu, one before the dialogue opens and one after it
  // has closed.
  const VideoMemory& menuBefore = run.result.screensAtKeyWait.front();
  const VideoMemory& menuAfter = run.result.screensAtKeyWait.back();
  EXPECT_EQ(menuBefore.cursorStartLine, menuAfter.cursorStartLine);
  EXPECT_EQ(menuBefore.cursorEndLine, menuAfter.cursorEndLine);
  EXPECT_EQ("a", printSettings.header);
  EXPECT_EQ("b", printSettings.footer);
}

// Calls EditField on a freshly reset machine with the cursor somewhere else.
struct DirectEdit {
  // Exit-key indexes start at 0, so -1 remains only if EditField did not return.
  std::int16_t result = -1;
  std::string buffer;
  int bells = 0;
  std::vector<VideoMemory> screens;
  VideoMemory after;
};

// Defaults for a three-position field without fixed characters, in which Esc and Enter end the
// edit. Each test sets just what it is about, and always the keys.
struct DirectCall {
  std::string allowedChars = "abc";
  std::string buffer = "   ";
  std::string fieldTemplate = "   ";
  std::int16_t fieldAttribute = 243;
  std::int16_t exitKeyCount = 1;
  bool monochrome = false;
  Keys keys;
};

constexpr int kFieldRow = 10;
constexpr int kFieldColumn = 20;
// The saved position lies outside the field and the saved shape is none of the editor's own, so a
// cursor that was not restored cannot pass unnoticed.
constexpr int kSavedRow = 3;
constexpr int kSavedColumn = 7;
constexpr CursorShape kSavedShape{2, 5};

DirectEdit EditDirectly(const DirectCall& call) {
  // The machine and the script host are reset before anything is set up, so that nothing of an
  // earlier edit remains and the settings below stay in force.
  ResetMachine();
  ResetScriptHost();
  for (std::int16_t code : call.keys) scriptHost.keys.push_back({code});
  // These two bits of the BIOS equipment word, both set, mean a monochrome adapter.
  if (call.monochrome) video.equipmentWord |= 0x30;
  video.cursorRow = kSavedRow;
  video.cursorColumn = kSavedColumn;
  video.cursorStartLine = kSavedShape.startLine;
  video.cursorEndLine = kSavedShape.endLine;
  DirectEdit edit;
  edit.buffer = call.buffer;
  // A script without an active exit key would leave the editor waiting for more; the exception
  // turns that into a failed test.
  try {
    edit.result = EditField(call.allowedChars, edit.buffer, call.fieldTemplate, kFieldRow,
                            kFieldColumn, call.fieldAttribute, 0, call.exitKeyCount);
  } catch (const ScriptExhausted&) {
    ADD_FAILURE() << "the edit did not end";
  }
  edit.bells = scriptHost.bells;
  edit.screens = scriptHost.screensAtKeyWait;
  // Copied because the next call resets the global video state.
  edit.after = video;
  return edit;
}

TEST(FieldEditor, ExitKeyCountChoosesTheActiveKeys) {
  struct Case {
    std::int16_t exitKeyCount;
    std::int16_t key;
    std::int16_t index;  // -1: the key beeps and Enter ends the edit
  };
  // A count of 49 activates indexes 0 to 49, so Alt-F10 at 50 is refused. Alt-F1 is -104 at index
  // 41, and 8 less is -112 at index 49, the last active key.
  const Case cases[] = {
      {1, key::kEscape, 0},    {1, key::kEnter, 1},       {1, key::kCtrlEnter, -1},
      {2, key::kCtrlEnter, 2}, {2, key::kTab, -1},        {0, key::kShiftTab, 4},
      {-3, key::kPageDown, 8}, {0, key::kCtrlA, 10},      {0, key::kF1, 11},
      {0, key::kF10, 20},      {0, key::kShiftF1, 21},    {0, key::kCtrlF1, 31},
      {0, key::kAltF1, 41},    {0, key::kAltF10, 50},     {50, key::kAltF10, 50},
      {49, key::kAltF10, -1},  {49, key::kAltF1 - 8, 49},
  };
  for (const Case& c : cases) {
    DirectCall call;
    call.buffer = "abc";
    call.exitKeyCount = c.exitKeyCount;
    // A refused key cannot end the edit, so Enter follows it. The expected result is then 1, the
    // index of Enter, with one beep from the refused key.
    call.keys = c.index < 0 ? Keys{c.key, key::kEnter} : Keys{c.key};
    const DirectEdit edit = EditDirectly(call);
    EXPECT_EQ(c.index < 0 ? 1 : c.index, edit.result) << c.exitKeyCount << " " << c.key;
    EXPECT_EQ(c.index < 0 ? 1 : 0, edit.bells) << c.exitKeyCount << " " << c.key;
    EXPECT_EQ("abc", edit.buffer);
  }
}

TEST(FieldEditor, ExitKeyAfterEditingReturnsItsIndexAndKeepsTheText) {
  DirectCall call;
  call.exitKeyCount = 0;
  // Up is the sixth entry of the table, index 5. The typed text stays, and the third position
  // keeps its blank.
  call.keys = {'b', 'a', key::kUp};
  const DirectEdit edit = EditDirectly(call);
  EXPECT_EQ(5, edit.result);
  EXPECT_EQ("ba ", edit.buffer);
}

TEST(FieldEditor, HighCodesBeepEvenWhenAllowed) {
  DirectCall call;
  // All codes from 32 to 255 are allowed here, so a refusal of a high code must come from the
  // editor's own range check.
  for (int code = 32; code <= 255; ++code) call.allowedChars += static_cast<char>(code);
  for (std::int16_t code = 128; code <= 255; ++code) call.keys.push_back(code);
  // Code 126 is the highest that can be typed, because 127 is taken as Ctrl-Backspace. It also
  // shows that the field still accepts text after the 128 beeps.
  call.keys.push_back('~');
  call.keys.push_back(key::kEnter);
  const DirectEdit edit = EditDirectly(call);
  EXPECT_EQ(128, edit.bells);
  EXPECT_EQ("~  ", edit.buffer);
}

TEST(FieldEditor, CursorShapesOfBothAdaptersAndTheCursorRestored) {
  struct Case {
    bool monochrome;
    CursorShape overtype;
    CursorShape insert;
  };
  const Case cases[] = {{false, {6, 7}, {4, 7}}, {true, {11, 12}, {9, 12}}};
  for (const Case& c : cases) {
    DirectCall call;
    call.monochrome = c.monochrome;
    // The edit ends while insert mode is on, so the final checks show that the caller's shape
    // comes back from there too.
    call.keys = {'a', key::kInsert, 'b', key::kEscape};
    const DirectEdit edit = EditDirectly(call);
    ASSERT_EQ(4u, edit.screens.size());
    // Screens are taken before each key acts, so insert mode first shows at the third wait, after
    // Ins.
    const CursorShape expected[] = {c.overtype, c.overtype, c.insert, c.insert};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(expected[i].startLine, edit.screens[i].cursorStartLine) << c.monochrome << i;
      EXPECT_EQ(expected[i].endLine, edit.screens[i].cursorEndLine) << c.monochrome << i;
    }
    EXPECT_EQ(kFieldColumn, edit.screens[0].cursorColumn);
    EXPECT_EQ(kFieldColumn + 2, edit.screens[3].cursorColumn);
    EXPECT_EQ(kFieldRow, edit.screens[3].cursorRow);
    EXPECT_EQ(0, edit.result);
    EXPECT_EQ("ab ", edit.buffer);
    EXPECT_EQ(kSavedRow, edit.after.cursorRow);
    EXPECT_EQ(kSavedColumn, edit.after.cursorColumn);
    EXPECT_EQ(kSavedShape.startLine, edit.after.cursorStartLine);
    EXPECT_EQ(kSavedShape.endLine, edit.after.cursorEndLine);
  }
}

TEST(FieldEditor, TemplateCharactersStayAndPositionsSkipThem) {
  DirectCall call;
  call.allowedChars = "abcd";
  // The two typed letters occupy offsets 1 and 2 of the template, and the empty positions are
  // offsets 4 and 5, beyond the slash.
  call.buffer = "ab  ";
  call.fieldTemplate = "[  /  ]";
  call.fieldAttribute = 0x9E;
  // End moves to position 2, which is offset 4. Typing c goes on to offset 5, and d to offset 7,
  // past the closing bracket.
  call.keys = {key::kEnd, 'c', 'd', key::kEnter};
  const DirectEdit edit = EditDirectly(call);
  ASSERT_EQ(4u, edit.screens.size());
  EXPECT_EQ("[ab/  ]", RowText(edit.screens[0], kFieldRow, kFieldColumn, kFieldColumn + 6));
  EXPECT_EQ(kFieldColumn + 1, edit.screens[0].cursorColumn);
  EXPECT_EQ(kFieldColumn + 4, edit.screens[1].cursorColumn);
  EXPECT_EQ(kFieldColumn + 5, edit.screens[2].cursorColumn);
  // Past the last position the cursor stands just right of the template.
  EXPECT_EQ(kFieldColumn + 7, edit.screens[3].cursorColumn);
  EXPECT_EQ("[ab/cd]", RowText(edit.after, kFieldRow, kFieldColumn, kFieldColumn + 6));
  EXPECT_EQ("abcd", edit.buffer);
  // Halves exchanged and blink cleared: foreground 9 on background 6; cells beside untouched.
  for (int column = kFieldColumn; column <= kFieldColumn + 6; ++column) {
    EXPECT_EQ(0x69, AttributeAt(edit.after, kFieldRow, column)) << column;
  }
  // The cells on either side keep their colour, so the clearing is exactly as wide as the
  // template.
  EXPECT_EQ(0x07, AttributeAt(edit.after, kFieldRow, kFieldColumn - 1));
  EXPECT_EQ(0x07, AttributeAt(edit.after, kFieldRow, kFieldColumn + 7));
}

TEST(FieldEditor, FieldColourExchangesTheHalvesAndClearsBlink) {
  // 243 is 0xF3 and becomes 0x3F, where the top bit is already clear. 0xFF looks the same after
  // the exchange, so 0x7F shows the clearing alone.
  const std::pair<int, int> cases[] = {{243, 0x3F}, {0x9E, 0x69}, {0x07, 0x70}, {0xFF, 0x7F}};
  for (const auto& [attribute, colour] : cases) EXPECT_EQ(colour, FieldColour(attribute));
}

}  // namespace
}  // namespace quirtle::testing
