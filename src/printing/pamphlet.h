#pragma once
// The booklet: landscape sheets of two pages each, the fronts of all sheets, the turn-over, then
// the backs, in the order that folds into a booklet reading in page order.
namespace quirtle {

// Prints the booklet of printJob.pageCount pages (a multiple of 4) and ends the job.
[[noreturn]] void PrintPamphlet();

}  // namespace quirtle
