#pragma once
// The program's one screen and its menu: the shaded background, the banner, the settings window
// and the status window, then "[B]egin print, [C]hange options, [Q]uit".

namespace quirtle {

inline constexpr const char* kVersionText = "2.5";

// Draws the whole main screen once, captions and document name included.
void DrawMainScreen();

// Shows the settings and answers menu keys until Q ends the program or B starts the print.
[[noreturn]] void MenuLoop();

// Key B: builds the frame and printer strings, paginates and hands over to the layout; the job
// ends the program.
[[noreturn]] void StartPrintJob();

}  // namespace quirtle
