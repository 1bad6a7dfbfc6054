#include "settings/options_dialog.h"

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "platform/text_output.h"
#include "screen/field_editor.h"
#include "screen/primitives.h"
#include "screen/windmake.h"
#include "settings/border_set.h"
#include "settings/print_settings.h"

namespace quirtle {

namespace {

constexpr int kPromptRow = 15;
constexpr int kPromptColumn = 10;
constexpr int kFieldColumn = 23;
constexpr int kOutputFieldColumn = 58;
constexpr int kBorderFieldRow = 16;
constexpr int kBorderFieldColumn = 69;
// Esc and Enter only, and both simply accept the field.
constexpr std::int16_t kExitKeyCount = 1;
constexpr std::int16_t kVideoPage = 0;
constexpr std::size_t kTextFieldWidth = 35;

constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kBrown = 6;
constexpr int kLightGrey = 7;
constexpr int kLightGreen = 10;
constexpr int kLightMagenta = 13;
constexpr int kYellow = 14;

constexpr std::string_view kBorderChars = "0123456789 ";
constexpr std::string_view kOrientationChars = "LlPp";
constexpr std::string_view kOutputChars = "1234";
constexpr std::string_view kSidesChars = "sSdD";
constexpr std::string_view kPageNumberChars = "yYnN";
// No double quotation mark: it cannot be part of a heading or footer.
constexpr std::string_view kTextChars =
    "abcdefghijklmnopqrstuvwxyz ABCDEFGHIJKLMNOPQRSTUVWXYZ"
    "1234567890-=`~!@#$%^&*()_+[]\\{}|;:',./<>?";

constexpr std::array<std::int16_t, 16> kBorderCodes = {36,  42,  64,  128, 157, 159, 176, 177,
                                                       178, 201, 213, 214, 219, 232, 233, 255};
constexpr std::int16_t kBlankBorder = 255;

constexpr std::array<const char*, 4> kOutputDevices = {
    "LPT1:", "LPT2:", "COM1:9600,n,8,1,asc,lf,tb1024", "COM2:9600,n,8,1,asc,lf,tb1024"};

// A picker sample: for the box-drawing codes, the frame's top-left corner and its top edge.
struct BorderSample {
  int row;
  int column;
  unsigned char first;
  unsigned char second;
};

constexpr BorderSample kBorderSamples[] = {
    {14, 10, 36, 36},   {14, 18, 42, 42},   {14, 26, 64, 64},   {14, 35, 128, 128},
    {14, 44, 157, 157}, {14, 53, 159, 159}, {14, 61, 176, 176}, {14, 70, 177, 177},
    {16, 10, 178, 178}, {16, 18, 201, 205}, {16, 26, 213, 205}, {16, 35, 214, 196},
    {16, 44, 219, 223}, {16, 53, 232, 232}, {16, 61, 233, 233},
};

void WriteAt(int row, int column, int foreground, int background, std::string_view text) {
  SetColors(foreground, background);
  WriteLineAt(row, column, text);
}

void ClearPromptRow() {
  WriteAt(kPromptRow, kFieldColumn, kLightGrey, kBlack, std::string(50, ' '));
}

std::string WithoutTrailingBlanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string UpperCase(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// A one-letter value as its field and its panel cell take it: one blank when it is empty, so the
// field still has a position and the panel never goes on showing a letter that was blanked.
std::string BlankWhenEmpty(const std::string& value) {
  return value.empty() ? " " : value;
}

void ShowBorderPicker() {
  WriteAt(13, 14, kBrown, kBlack, "Please select a graphics border or 255 for blank");
  WriteAt(14, 6, kLightMagenta, kBlack,
          " 36      42      64      128      157      159     176      177");
  WriteAt(16, 65, kLightMagenta, kBlack, "255");
  WriteAt(16, 6, kLightMagenta, kBlack, "178     201     213      214      219      232     233");
  for (const BorderSample& sample : kBorderSamples) {
    const char cells[] = {static_cast<char>(sample.first), static_cast<char>(sample.second)};
    WriteAt(sample.row, sample.column, kLightGrey, kBlack, std::string_view(cells, 2));
  }
}

std::string EditInField(std::string_view allowedChars, std::string buffer, int row, int column,
                        int fieldAttribute) {
  const std::string fieldTemplate(buffer.size(), ' ');
  EditField(allowedChars, buffer, fieldTemplate, static_cast<std::int16_t>(row),
            static_cast<std::int16_t>(column), static_cast<std::int16_t>(fieldAttribute),
            kVideoPage, kExitKeyCount);
  return buffer;
}

// Clears the prompt row, shows the prompt and edits the field beside it.
std::string PromptAndEdit(std::string_view prompt, std::string_view allowedChars,
                          std::string buffer, int column, int fieldAttribute) {
  ClearPromptRow();
  WriteAt(kPromptRow, kPromptColumn, kYellow, kBlack, prompt);
  return EditInField(allowedChars, std::move(buffer), kPromptRow, column, fieldAttribute);
}

std::string OutputDeviceFromField(const std::string& fieldText) {
  int choice = 0;
  for (char c : fieldText) {
    if (c >= '0' && c <= '9') choice = choice * 10 + (c - '0');
  }
  if (choice < 1 || choice > 4) choice = 1;
  return kOutputDevices[static_cast<std::size_t>(choice - 1)];
}

void EditBorder(int fieldAttribute) {
  ShowBorderPicker();
  std::string buffer = std::to_string(printSettings.borderGlyph);
  if (buffer.size() < 3) buffer.resize(3, ' ');
  buffer = EditInField(kBorderChars, std::move(buffer), kBorderFieldRow, kBorderFieldColumn,
                       fieldAttribute);
  printSettings.borderGlyph = BorderGlyphFromField(buffer);
  // A two-digit code is one cell shorter than a three-digit one; the blank after it wipes the
  // character of the code it replaces.
  std::string panelText = BorderPanelText(printSettings.borderGlyph);
  panelText.resize(std::max<std::size_t>(panelText.size(), 6), ' ');
  WriteAt(5, 28, kLightGreen, kBlue, panelText);
  BuildBorderSet();
  WindowArguments lowerWindow{13, 5, 16, 72, 4, 7, 0, 0, 1, ""};
  MakeWindow(lowerWindow);
}

}  // namespace

std::int16_t BorderGlyphFromField(std::string_view fieldText) {
  int number = 0;
  for (char c : fieldText) {
    // The field takes only digits and blanks; the bound keeps a long text from overflowing.
    if (c >= '0' && c <= '9' && number < 1000) number = number * 10 + (c - '0');
  }
  const bool listed =
      std::find(kBorderCodes.begin(), kBorderCodes.end(), number) != kBorderCodes.end();
  return listed ? static_cast<std::int16_t>(number) : kBlankBorder;
}

void EditOptions() {
  const int fieldAttribute = ColorAttribute(3, 15);
  ClearPromptRow();
  EditBorder(fieldAttribute);

  printSettings.orientation = UpperCase(WithoutTrailingBlanks(
      PromptAndEdit("Orientation:", kOrientationChars, BlankWhenEmpty(printSettings.orientation),
                    kFieldColumn, fieldAttribute)));
  WriteAt(5, 50, kLightGreen, kBlue, BlankWhenEmpty(printSettings.orientation));

  // The port starts empty every time, so a run of the dialogue falls back to LPT1:.
  printSettings.outputDevice = OutputDeviceFromField(
      PromptAndEdit("     Output: 1=LPT1:, 2=LPT2:, 3=COM1:, 4=COM2:", kOutputChars, " ",
                    kOutputFieldColumn, fieldAttribute));
  WriteAt(5, 63, kLightGreen, kBlue, printSettings.outputDevice.substr(0, 5));

  printSettings.sides = UpperCase(WithoutTrailingBlanks(
      PromptAndEdit("      Sides: ", kSidesChars, BlankWhenEmpty(printSettings.sides), kFieldColumn,
                    fieldAttribute)));
  WriteAt(6, 29, kLightGreen, kBlue, BlankWhenEmpty(printSettings.sides));

  printSettings.pageNumbers = UpperCase(WithoutTrailingBlanks(
      PromptAndEdit("Numbers(y/n) ", kPageNumberChars, BlankWhenEmpty(printSettings.pageNumbers),
                    kFieldColumn, fieldAttribute)));
  WriteAt(6, 50, kLightGreen, kBlue, BlankWhenEmpty(printSettings.pageNumbers));

  printSettings.header = WithoutTrailingBlanks(PromptAndEdit("    Heading: ", kTextChars,
                                                             std::string(kTextFieldWidth, ' '),
                                                             kFieldColumn, fieldAttribute));
  WriteAt(7, 29, kLightGreen, kBlue, std::string(40, ' '));
  WriteAt(7, 29, kLightGreen, kBlue, printSettings.header);

  printSettings.footer = WithoutTrailingBlanks(PromptAndEdit("     Footer: ", kTextChars,
                                                             std::string(kTextFieldWidth, ' '),
                                                             kFieldColumn, fieldAttribute));
  // The menu's panel redisplay writes the footer itself.
  WriteAt(8, 29, kLightGreen, kBlue, std::string(40, ' '));
  WriteAt(kPromptRow, kPromptColumn, kLightGrey, kBlack, std::string(50, ' '));
}

}  // namespace quirtle
