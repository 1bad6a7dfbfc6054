#pragma once
// Landscape sheets of two pages in reading order on one side of the paper.
namespace quirtle {

// Prints pages 1 and 2 on the first sheet, 3 and 4 on the next, and so on, then ends the job.
[[noreturn]] void PrintTwoUp();

// Prints the one sheet of a one-page document asked for double-sided: page 1 beside the blank
// page 2, nothing on the back; then ends the job.
[[noreturn]] void PrintOneSheet();

}  // namespace quirtle
