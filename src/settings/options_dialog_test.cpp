/*
 * Drives the options dialogue through scripted key presses and checks the stored settings, the
 * panel and the prompt area. RunDialogues turns the answers for each dialogue into one key script
 * and records where in it every field begins. The run keeps one screen per key wait, so a script
 * position is also the index of the screen shown just before that key is handled. Tests use
 * AtField and MenuAfter to look at those moments, and read the globals printSettings and borderSet
 * for what remains when the program has quit.
 */
#include "settings/options_dialog.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "settings/border_set.h"
#include "settings/print_settings.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

using Keys = std::vector<std::int16_t>;

// The keys of a field: the characters of text followed by the key that ends it.
Keys Text(const std::string& text, std::int16_t end = key::kEnter) {
  Keys keys;
  // Going through unsigned char keeps characters above 127 from becoming negative key codes where
  // char is signed.
  for (char c : text) keys.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(c)));
  keys.push_back(end);
  return keys;
}

// The keys of one run of the dialogue, field by field; each list ends its field.
struct Answers {
  // A field left out of an Answers initializer is just accepted with Enter, so a test names only
  // the fields it changes. Each list must end with a key that ends the field, or the following
  // keys land in the wrong field.
  Keys border{key::kEnter};
  Keys orientation{key::kEnter};
  Keys output{key::kEnter};
  Keys sides{key::kEnter};
  Keys numbers{key::kEnter};
  Keys heading{key::kEnter};
  Keys footer{key::kEnter};
};

enum Field { kBorder, kOrientation, kOutput, kSides, kNumbers, kHeading, kFooter, kFieldCount };

// Runs the dialogues one after another from the menu, then quits.
struct DialogueRun {
  RunResult result;
  // Per dialogue, the screen index at which each field waits for its first key.
  std::vector<std::array<std::size_t, kFieldCount>> firstKey;
  // Per dialogue, the screen index of the menu that follows it.
  std::vector<std::size_t> menuAfter;

  // The screen while a field of a dialogue waits for its key number index.
  const VideoMemory& AtField(std::size_t dialogue, Field field, std::size_t index = 0) const {
    // Index 0 is the field before any key and index 1 is the field after its first key. An index
    // beyond the field's own keys shows a later field or the menu, since at() checks only the
    // whole run.
    return result.screensAtKeyWait.at(firstKey.at(dialogue)[field] + index);
  }
  const VideoMemory& MenuAfter(std::size_t dialogue) const {
    return result.screensAtKeyWait.at(menuAfter.at(dialogue));
  }
};

DialogueRun RunDialogues(const std::vector<Answers>& dialogues) {
  TempDirectory directory;
  directory.Write("doc.txt", "one\r\n");
  DialogueRun run;
  std::vector<ScriptKey> script;
  for (const Answers& answers : dialogues) {
    // The menu takes this key to open the dialogue, so it belongs to no field and comes before the
    // first recorded start.
    script.push_back({'c'});
    std::array<std::size_t, kFieldCount> starts{};
    const Keys* inOrder[kFieldCount] = {&answers.border, &answers.orientation, &answers.output,
                                        &answers.sides,  &answers.numbers,     &answers.heading,
                                        &answers.footer};
    for (int field = 0; field < kFieldCount; ++field) {
      // Taken before the field's keys are added, the script size is the index of its first key.
      // With plain Enter everywhere, the border of the first dialogue starts at 1, the orientation
      // at 2 and the footer at 7.
      starts[static_cast<std::size_t>(field)] = script.size();
      for (std::int16_t code : *inOrder[field]) script.push_back({code});
    }
    run.firstKey.push_back(starts);
    // The next key, either another 'c' or the final 'q', is read by the menu, so this index finds
    // the menu screen that follows the footer.
    run.menuAfter.push_back(script.size());
  }
  script.push_back({'q'});
  run.result = RunScript({"doc.txt"}, script);
  EXPECT_EQ(0, run.result.exitStatus);
  EXPECT_FALSE(run.result.scriptExhausted);
  // All recorded indexes rely on one screen per scripted key. If a field swallowed a key or ended
  // early, this count or the exhaustion check would be the first place to look.
  EXPECT_EQ(script.size(), run.result.screensAtKeyWait.size());
  return run;
}

DialogueRun RunDialogue(const Answers& answers) {
  return RunDialogues({answers});
}

// What a stretch of a row should show: a character and an attribute for every column.
struct ExpectedRow {
  int row;
  std::string characters;
  std::vector<std::uint8_t> attributes;

  // With 81 elements, screen columns up to 80 serve directly as indexes without subtracting one.
  ExpectedRow(int rowNumber, std::uint8_t fill)
      : row(rowNumber), characters(81, ' '), attributes(81, fill) {}
  // Later calls overwrite earlier ones, blanks included, so the order of calls matters. The text
  // must end by column 80, because the indexing is unchecked.
  void Put(int column, std::string_view text, std::uint8_t attribute) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      characters[static_cast<std::size_t>(column) + i] = text[i];
      attributes[static_cast<std::size_t>(column) + i] = attribute;
    }
  }
};

// Compares columns first to last of the row cell by cell.
void ExpectRow(const VideoMemory& screen, const ExpectedRow& expected, int first, int last) {
  for (int column = first; column <= last; ++column) {
    const auto index = static_cast<std::size_t>(column);
    // The cast makes a box-drawing code such as 201 compare as 201, not as a negative number where
    // char is signed.
    EXPECT_EQ(static_cast<std::uint8_t>(expected.characters[index]),
              CharacterAt(screen, expected.row, column))
        << "row " << expected.row << " column " << column;
    EXPECT_EQ(expected.attributes[index], AttributeAt(screen, expected.row, column))
        << "row " << expected.row << " column " << column;
  }
}

constexpr std::uint8_t kWindow = 0x07;       // light grey on black
// The high digit is the background and the low digit the foreground: 3 and 15 give 0x3F, the pair
// EditOptions passes to ColorAttribute.
constexpr std::uint8_t kField = 0x3F;        // bright white on cyan
constexpr std::uint8_t kPrompt = 0x0E;       // yellow on black
constexpr std::uint8_t kPanelValue = 0x1A;   // light green on blue
constexpr std::uint8_t kCodes = 0x0D;        // light magenta on black
constexpr std::uint8_t kPickerTitle = 0x06;  // brown on black

std::string Chars(std::initializer_list<int> codes) {
  std::string text;
  for (int code : codes) text += static_cast<char>(code);
  return text;
}

// Comparing the whole width of the window, blanks and colours included, also catches text that
// spills outside its place. The cursor checks confirm that the border field at row 16, column 69
// is the one waiting.
TEST(OptionsDialog, BorderPickerCellByCell) {
  const DialogueRun run = RunDialogue({});
  const VideoMemory& screen = run.AtField(0, kBorder);

  ExpectedRow title(13, kWindow);
  title.Put(14, "Please select a graphics border or 255 for blank", kPickerTitle);
  ExpectedRow upper(14, kWindow);
  upper.Put(6, " 36      42      64      128      157      159     176      177", kCodes);
  ExpectedRow prompt(15, kWindow);
  ExpectedRow lower(16, kWindow);
  lower.Put(6, "178     201     213      214      219      232     233", kCodes);
  lower.Put(65, "255", kCodes);
  lower.Put(69, "255", kField);
  const struct {
    ExpectedRow* row;
    int column;
    std::string sample;
  } samples[] = {
      {&upper, 10, Chars({36, 36})},   {&upper, 18, Chars({42, 42})},
      {&upper, 26, Chars({64, 64})},   {&upper, 35, Chars({128, 128})},
      {&upper, 44, Chars({157, 157})}, {&upper, 53, Chars({159, 159})},
      {&upper, 61, Chars({176, 176})}, {&upper, 70, Chars({177, 177})},
      {&lower, 10, Chars({178, 178})}, {&lower, 18, Chars({201, 205})},
      {&lower, 26, Chars({213, 205})}, {&lower, 35, Chars({214, 196})},
      {&lower, 44, Chars({219, 223})}, {&lower, 53, Chars({232, 232})},
      {&lower, 61, Chars({233, 233})},
  };
  // The samples go in after the code lines, whose blanks cover the same columns; put in earlier,
  // they would be overwritten with blanks in the wrong colour.
  for (const auto& sample : samples) sample.row->Put(sample.column, sample.sample, kWindow);
  for (const ExpectedRow* row : {&title, &upper, &prompt, &lower}) ExpectRow(screen, *row, 5, 72);

  EXPECT_EQ(16, screen.cursorRow);
  EXPECT_EQ(69, screen.cursorColumn);
  EXPECT_EQ(6, screen.cursorStartLine);
  EXPECT_EQ(7, screen.cursorEndLine);
}

TEST(OptionsDialog, EachFieldHasItsPromptOnAClearedRow) {
  // The settings as the dialogue finds them: the defaults.
  const DialogueRun run = RunDialogue({});
  // P, S and N are the defaults the letter fields open with. The output, heading and footer fields
  // open blank whatever is stored.
  const struct {
    Field field;
    std::string prompt;
    int fieldColumn;
    std::string fieldText;
  } cases[] = {
      {kOrientation, "Orientation:", 23, "P"},
      {kOutput, "     Output: 1=LPT1:, 2=LPT2:, 3=COM1:, 4=COM2:", 58, " "},
      {kSides, "      Sides: ", 23, "S"},
      {kNumbers, "Numbers(y/n) ", 23, "N"},
      {kHeading, "    Heading: ", 23, std::string(35, ' ')},
      {kFooter, "     Footer: ", 23, std::string(35, ' ')},
  };
  for (const auto& c : cases) {
    const VideoMemory& screen = run.AtField(0, c.field);
    ExpectedRow prompt(15, kWindow);
    prompt.Put(10, c.prompt, kPrompt);
    prompt.Put(c.fieldColumn, c.fieldText, kField);
    // The full row shows that the previous prompt is gone: the output prompt reaches column 56,
    // while the one for sides ends at column 22, so the rest must have been cleared.
    ExpectRow(screen, prompt, 5, 72);
    // The picker is gone: the lower window was drawn again.
    for (int row : {13, 14, 16}) ExpectRow(screen, ExpectedRow(row, kWindow), 5, 72);
    EXPECT_EQ(15, screen.cursorRow) << c.prompt;
    EXPECT_EQ(c.fieldColumn, screen.cursorColumn) << c.prompt;
  }
  // After the footer the status window is empty again.
  for (int row = 13; row <= 16; ++row)
    ExpectRow(run.MenuAfter(0), ExpectedRow(row, kWindow), 5, 72);
}

// The first dialogue changes all seven settings and the second accepts each field untouched.
// Border and letters are offered again and survive, whereas port, heading and footer start blank,
// which is stored as LPT1: and two empty strings. Enter and Escape must give the same outcome.
TEST(OptionsDialog, AcceptingEveryFieldKeepsTheChoicesButNotPortHeadingOrFooter) {
  const Answers changed{Text("201"), Text("l"),   Text("3"),  Text("d"),
                        Text("y"),   Text("Top"), Text("End")};
  for (std::int16_t accept : {key::kEnter, key::kEscape}) {
    const Keys k{accept};
    const DialogueRun run = RunDialogues({changed, Answers{k, k, k, k, k, k, k}});
    EXPECT_EQ(201, printSettings.borderGlyph);
    EXPECT_EQ("L", printSettings.orientation);
    EXPECT_EQ("LPT1:", printSettings.outputDevice);
    EXPECT_EQ("D", printSettings.sides);
    EXPECT_EQ("Y", printSettings.pageNumbers);
    EXPECT_EQ("", printSettings.header);
    EXPECT_EQ("", printSettings.footer);
    EXPECT_EQ(0, run.result.bells);

    const VideoMemory& menu = run.MenuAfter(1);
    EXPECT_EQ(" 201 " + Chars({201}), RowText(menu, 5, 28, 33));
    EXPECT_EQ("L", RowText(menu, 5, 50, 50));
    EXPECT_EQ("LPT1:", RowText(menu, 5, 63, 67));
    EXPECT_EQ("D", RowText(menu, 6, 29, 29));
    EXPECT_EQ("Y", RowText(menu, 6, 50, 50));
    EXPECT_EQ(std::string(40, ' '), RowText(menu, 7, 29, 68));
    EXPECT_EQ(std::string(40, ' '), RowText(menu, 8, 29, 68));
    EXPECT_EQ("Use REAR paper tray.", RowText(menu, 3, 21, 40));
  }
}

// Typing overwrites the field from its first cell, so the cells not reached keep their old digits.
// Over "255", typing 36 leaves "365", which is not listed and gives 255; erasing the rest with
// Ctrl-End leaves 36.
TEST(OptionsDialog, BorderNumberRule) {
  // The field starts as "255", or as "42 " after a first dialogue chose 42.
  const Keys choose42 = {'4', '2', key::kCtrlEnd, key::kEnter};
  struct Case {
    Keys before;
    Keys keys;
    std::int16_t border;
  };
  const Case cases[] = {
      {{}, Text("36"), 255},  // 365 is not a border code
      {{}, {'3', '6', key::kCtrlEnd, key::kEnter}, 36},
      {{}, {'3', '6', key::kDelete, key::kEnter}, 36},
      {{}, Text("177"), 177},
      {{}, Text("100"), 255},
      {choose42, Text("36"), 36},                      // a trailing blank
      {choose42, Text(" 36"), 36},                     // a leading blank
      {choose42, Text("3 6"), 36},                     // a blank between the digits
      {choose42, Text("1 7"), 255},                    // 17
      {choose42, {key::kCtrlHome, key::kEnter}, 255},  // all blanks read as 0
      {choose42, {key::kEnter}, 42},
      {Text("201"), {'3', '6', key::kCtrlEnd, key::kEnter}, 36},  // a shorter code
  };
  for (const Case& c : cases) {
    std::vector<Answers> dialogues;
    // Without a preparing dialogue the field opens as "255"; with one, the case under test is the
    // second dialogue, hence the size minus one below.
    if (!c.before.empty()) dialogues.push_back(Answers{c.before});
    dialogues.push_back(Answers{c.keys});
    const DialogueRun run = RunDialogues(dialogues);
    EXPECT_EQ(c.border, printSettings.borderGlyph) << c.keys.size();
    // Shown in the panel as soon as the field ends, before the menu comes back.
    const VideoMemory& next = run.AtField(dialogues.size() - 1, kOrientation);
    std::string cell = BorderPanelText(c.border);
    // The panel text for 36 is one character shorter than for 201, so the sixth cell must be a
    // blank. In the last case that cell held the character of 201 beforehand.
    cell.resize(6, ' ');
    EXPECT_EQ(cell, RowText(next, 5, 28, 33));
    for (int column = 28; column <= 33; ++column) {
      EXPECT_EQ(kPanelValue, AttributeAt(next, 5, column));
    }
  }
}

// Digits accumulate from left to right, so "036" runs 0, 3, 36. For "99999999" the reading stops
// adding digits at 9999, which is no border code, and the result is 255.
TEST(OptionsDialog, BorderFieldTextReadsBlanksAsNothing) {
  const std::pair<const char*, std::int16_t> cases[] = {
      {" 177", 177}, {"1 7 7", 177}, {"177", 177},   {"   ", 255},      {"", 255},
      {"0", 255},    {"036", 36},    {"2 5 5", 255}, {"99999999", 255}, {"201", 201},
  };
  for (const auto& [text, border] : cases) EXPECT_EQ(border, BorderGlyphFromField(text)) << text;
}

// EditBorder builds the frame when the border field ends, while the orientation is still P. The
// top line therefore has 78 edge characters, not the 82 of landscape, although L is stored right
// afterwards.
TEST(OptionsDialog, FrameIsBuiltForTheBorderBeforeTheOrientationChanges) {
  RunDialogue(Answers{Text("201"), Text("l")});
  EXPECT_EQ("L", printSettings.orientation);
  EXPECT_EQ(Chars({201}) + std::string(78, '\xCD') + Chars({187}), borderSet.top);
  EXPECT_EQ(Chars({186}), borderSet.side);
}

TEST(OptionsDialog, LettersAreStoredInUpperCase) {
  const DialogueRun run =
      RunDialogues({Answers{{key::kEnter}, Text("l"), {key::kEnter}, Text("d"), Text("y")},
                    Answers{{key::kEnter}, Text("p"), {key::kEnter}, Text("s"), Text("n")}});
  // The field shows the letter as typed; the panel gets the stored one at once.
  EXPECT_EQ("l", RowText(run.AtField(0, kOrientation, 1), 15, 23, 23));
  const VideoMemory& duringOutput = run.AtField(0, kOutput);
  EXPECT_EQ("L", RowText(duringOutput, 5, 50, 50));
  EXPECT_EQ(kPanelValue, AttributeAt(duringOutput, 5, 50));
  const VideoMemory& firstMenu = run.MenuAfter(0);
  EXPECT_EQ("L", RowText(firstMenu, 5, 50, 50));
  EXPECT_EQ("D", RowText(firstMenu, 6, 29, 29));
  EXPECT_EQ("Y", RowText(firstMenu, 6, 50, 50));
  EXPECT_EQ("Use REAR paper tray.", RowText(firstMenu, 3, 21, 40));

  EXPECT_EQ("P", printSettings.orientation);
  EXPECT_EQ("S", printSettings.sides);
  EXPECT_EQ("N", printSettings.pageNumbers);
  // The expected text ends in a blank because the top-tray hint is one letter shorter than the
  // rear-tray hint it replaces.
  EXPECT_EQ("Use TOP paper tray. ", RowText(run.MenuAfter(1), 3, 21, 40));
}

// Three different erasing keys each empty a one-character field. The lone blank is trimmed to an
// empty string for storage, while the panel cell gets a blank. Empty sides are not "S", so the
// hint names the rear tray.
TEST(OptionsDialog, BlankedLetterFieldsStoreNothingAndShowNoLetter) {
  const DialogueRun run = RunDialogue(Answers{{key::kEnter},
                                              {key::kDelete, key::kEnter},
                                              {key::kEnter},
                                              {key::kCtrlHome, key::kEnter},
                                              {key::kCtrlBackspace, key::kEnter}});
  EXPECT_EQ("", printSettings.orientation);
  EXPECT_EQ("", printSettings.sides);
  EXPECT_EQ("", printSettings.pageNumbers);
  const VideoMemory& menu = run.MenuAfter(0);
  EXPECT_EQ(" ", RowText(menu, 5, 50, 50));
  EXPECT_EQ(" ", RowText(menu, 6, 29, 29));
  EXPECT_EQ(" ", RowText(menu, 6, 50, 50));
  EXPECT_EQ("Use REAR paper tray.", RowText(menu, 3, 21, 40));
}

// Each case first selects a different port, so the expected result cannot be left over from the
// setup. Accepting the blank field yields no digit, and the resulting choice 0 falls back to 1,
// LPT1:.
TEST(OptionsDialog, OutputPortChoices) {
  const std::string com1 = "COM1:9600,n,8,1,asc,lf,tb1024";
  const std::string com2 = "COM2:9600,n,8,1,asc,lf,tb1024";
  struct Case {
    Keys before;
    Keys keys;
    std::string device;
  };
  const Case cases[] = {
      {Text("4"), Text("1"), "LPT1:"},     {Text("1"), Text("2"), "LPT2:"},
      {Text("1"), Text("3"), com1},        {Text("1"), Text("4"), com2},
      {Text("3"), {key::kEnter}, "LPT1:"}, {Text("3"), {key::kEscape}, "LPT1:"},
  };
  for (const Case& c : cases) {
    Answers first;
    first.output = c.before;
    Answers second;
    second.output = c.keys;
    const DialogueRun run = RunDialogues({first, second});
    EXPECT_EQ(c.device, printSettings.outputDevice);
    const std::string port = c.device.substr(0, 5);
    // The port is written to the panel before the prompt for sides appears, so it is checked there
    // as well as after the menu redraws.
    EXPECT_EQ(port, RowText(run.AtField(1, kSides), 5, 63, 67));
    EXPECT_EQ(port, RowText(run.MenuAfter(1), 5, 63, 67));
  }
}

TEST(OptionsDialog, HeadingAndFooterLoseOnlyTrailingBlanks) {
  Answers answers;
  answers.heading = Text("  Big Day  ");
  // These 33 characters and the two blanks added below fill the 35-cell field exactly. The silent
  // bell count shows that every punctuation mark was accepted.
  const std::string footer = " ~!@#$%^&*()_+[]\\{}|;:',./<>?`-=9";
  answers.footer = Text(footer + "  ");
  const DialogueRun run = RunDialogue(answers);
  EXPECT_EQ("  Big Day", printSettings.header);
  EXPECT_EQ(footer, printSettings.footer);
  EXPECT_EQ(0, run.result.bells);
  ExpectedRow heading(7, kPanelValue);
  heading.Put(29, "  Big Day", kPanelValue);
  ExpectRow(run.AtField(0, kFooter), heading, 29, 68);
  // The footer is read from the menu screen because the dialogue only clears its panel row; the
  // text appears with the menu's redisplay.
  EXPECT_EQ(footer + std::string(40 - footer.size(), ' '), RowText(run.MenuAfter(0), 8, 29, 68));
}

// The long text fills columns 29 to 58, so a short one written over it without clearing would
// leave a tail. The heading is checked while the footer waits, before the menu redraws, which
// shows that the dialogue itself clears the row.
TEST(OptionsDialog, ShortHeadingAndFooterReplaceLongOnes) {
  const std::string longText = "abcdefghijklmnopqrstuvwxyzABCD";
  Answers first;
  first.heading = Text(longText);
  first.footer = Text(longText);
  Answers second;
  second.heading = Text("Short");
  second.footer = Text("Tiny");
  const DialogueRun run = RunDialogues({first, second});
  EXPECT_EQ(longText, RowText(run.MenuAfter(0), 7, 29, 58));
  EXPECT_EQ("Short" + std::string(35, ' '), RowText(run.AtField(1, kFooter), 7, 29, 68));
  const VideoMemory& menu = run.MenuAfter(1);
  EXPECT_EQ("Short" + std::string(35, ' '), RowText(menu, 7, 29, 68));
  EXPECT_EQ("Tiny" + std::string(36, ' '), RowText(menu, 8, 29, 68));
}

}  // namespace
}  // namespace quirtle::testing
