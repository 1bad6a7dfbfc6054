#pragma once
// One landscape sheet: two framed 66-line pages side by side under a heading and over a footer,
// 72 printed lines, or 70 when the sheet ends with the printer reset.
#include "printing/print_step.h"

namespace quirtle {

// What one landscape sheet carries and where its progress shows.
struct LandscapeSheet {
  int leftPage;
  int rightPage;
  // The set-up string goes in front of the heading; only the first sheet of a job has it.
  bool withSetUp;
  // The footer line is followed by the reset instead of a line end, and the sheet stops there.
  bool endsWithReset;
  ProgressPlace progress;
  // The page numbers the progress text shows, in the order the pass names them.
  int firstCounter;
  int secondCounter;
};

// Reads the sheet's two page files and prints the sheet, with the abort test, serial pause and
// progress around each body line.
void PrintLandscapeSheet(const LandscapeSheet& sheet);

}  // namespace quirtle
