#pragma once
// What every printing pass shares around its lines: the abort test before a body line, the
// serial pause and the progress text after it, the status area and titles, and the pause in
// which the operator turns the paper over. Rows and columns are 1-based screen positions.
#include <string>
#include <string_view>

namespace quirtle {

// Where a pass shows its progress, and the label in front of its page counters.
struct ProgressPlace {
  int row;
  int column;
  std::string_view label;
};

// True when a key is waiting, ordinary or extended; the key is taken.
bool AbortRequested();

// Sends the printer reset and ends the job.
[[noreturn]] void AbortPrint();

// Lets a serial printer keep up: 5 ticks after each body line on COM1: and COM2:.
void SerialPace();

// Writes the progress items at (row, column) and the abort hint at column 52 of that row.
void ShowProgress(int row, int column, std::string_view items);

// The progress items of a two-page sheet: label, both counters, "line" and the body line.
std::string SheetProgressItems(std::string_view label, int firstPage, int secondPage, int line);

// The progress items of a one-page sheet: label, the page, "line" and the body line.
std::string PageProgressItems(std::string_view label, int page, int line);

// Blanks the interior of the status window.
void ClearStatusArea();

// Clears the status area and writes a pass's title at (row, 6).
void ShowPassTitle(int row, std::string_view title);

// Which comes first at the turn-over pause: the bell or the change to light cyan.
enum class TurnOverBell { kBeforeColours, kAfterColours };

// Waits, prompts for the turn-over and reads the answer: Q sends the reset and ends the job, any
// other key returns. The time-outs retried so far are forgotten, so the second side has its own.
void TurnOverPause(int seconds, TurnOverBell bell);

// The title of the second side, light grey on black, at row 16 under the turn-over prompt.
void ShowSideTwoTitle();

}  // namespace quirtle
