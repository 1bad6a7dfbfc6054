#pragma once
// One portrait page: a heading, a frame line above and below the page's 66 lines, and a footer;
// 71 printed lines, or 70 when the page ends with the printer reset.
#include "printing/print_step.h"

namespace quirtle {

// What one portrait page carries and where its progress shows.
struct PortraitPage {
  int page;
  // The set-up string goes in front of the heading; only the first page of a job has it.
  bool withSetUp;
  // The footer line is followed by the reset instead of a line end, and the page stops there.
  bool endsWithReset;
  ProgressPlace progress;
};

// Reads the page's file and prints the page, with the abort test, serial pause and progress
// around each body line.
void PrintPortraitPage(const PortraitPage& page);

}  // namespace quirtle
