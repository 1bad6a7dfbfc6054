/*
 * Draws the fixed parts of the screen once, then loops on the menu and rewrites only the settings
 * before each key. Drawing works in layers, so its order matters: background, windows, captions,
 * document name, then the marker and the menu line. The menu loop has no normal way out: Q throws
 * ProgramExit, and B starts the print job, which ends the program itself.
 */
#include "shell/main_screen.h"

#include <string>

#include "pages/layout.h"
#include "pages/pagination.h"
#include "pages/printer_strings.h"
#include "platform/failure.h"
#include "platform/keyboard.h"
#include "platform/text_output.h"
#include "platform/video_memory.h"
#include "screen/windmake.h"
#include "settings/border_set.h"
#include "settings/options_dialog.h"
#include "settings/print_settings.h"
#include "shell/print_job.h"

namespace quirtle {

namespace {

// Four bands of 20 characters fill the 80 columns, from the lightest shade to the solid block.
std::string BackgroundRow() {
  return std::string(20, '\xB0') + std::string(20, '\xB1') + std::string(20, '\xB2') +
         std::string(20, '\xDB');
}

struct Caption {
  int row;
  int column;
  int foreground;
  const char* text;
};

constexpr Caption kCaptions[] = {
    {3, 6, 11, "Requirements:"}, {5, 6, 12, "Defaults:"}, {5, 19, 14, "  Border:"},
    {5, 37, 14, "Orientation:"}, {5, 55, 14, "Output:"},  {6, 20, 14, "  Sides:"},
    {6, 40, 14, " Numbers:"},    {7, 20, 14, " Header:"}, {8, 20, 14, " Footer:"},
};

constexpr int kPanelBackground = 1;
// Adding 16 to a foreground colour asks for blinking, so 20 is colour 4, red, blinking.
constexpr int kBlinkingRed = 4 + 16;

}  // namespace

void DrawMainScreen() {
  SetColors(7, 0);
  ClearScreen();
  const std::string background = BackgroundRow();
  for (int row = 0; row < 19; ++row) {
    PrintText(background);
    LineEnd();
  }
  SetColors(15, 7);
  Locate(23, 1);
  PrintText("  Corvidane Software               LaserJet Series ][ Pamphlet Print - v");
  PrintText(kVersionText);
  PrintText("     ");
  LineEnd();

  WindowArguments upper{3, 5, 10, 72, 4, 3, 1, 0, 1, ""};
  MakeWindow(upper);
  WindowArguments lower{13, 5, 16, 72, 4, 7, 0, 0, 1, ""};
  MakeWindow(lower);

  for (const Caption& caption : kCaptions) {
    SetColors(caption.foreground, kPanelBackground);
    WriteLineAt(caption.row, caption.column, caption.text);
  }
  SetColors(15, kPanelBackground);
  // Written as it comes, but kept to row 10 so that a long path cannot run over the windows.
  WriteLineAt(10, 6, std::string_view(printJob.documentName).substr(0, kScreenColumns - 5));
  // Written after the name so that they win where they meet: a name of more than 24 characters
  // reaches column 30 and is covered there and from column 32 on.
  SetColors(kBlinkingRed, kPanelBackground);
  WriteLineAt(10, 30, "*");
  SetColors(7, kPanelBackground);
  WriteLineAt(10, 32, "[B]egin print, [C]hange options, [Q]uit");
}

void MenuLoop() {
  for (;;) {
    // Repeated on each turn, so that what EditOptions changed is on the screen before the next key
    // is read.
    ShowSettings();
    const std::int16_t key = UpperCaseKey(ReadKey());
    if (key == 'Q') {
      ClosePaginationFiles();
      SetColors(7, 0);
      ClearScreen();
      throw ProgramExit{exit_status::kNormal};
    }
    if (key == 'C') EditOptions();
    if (key == 'B') StartPrintJob();
  }
}

void StartPrintJob() {
  // Built at the start of the print rather than with the screen, so that they follow the settings
  // chosen in the menu.
  BuildBorderSet();
  BuildPrinterStrings();
  // Time-outs are counted from here on, so the print starts with its full number of retries.
  printJob.timeoutRetries = 0;
  ScanDocument();
  BuildPageFiles();
  SelectLayout();
}

}  // namespace quirtle
