#pragma once
// The portrait passes: one page a sheet, on one side, or on both sides with the odd pages first
// and the even pages after the turn-over.
namespace quirtle {

// Prints pages 1 to printJob.pageCount in order and ends the job.
[[noreturn]] void PrintPortraitSingle();

// Prints the odd pages, pauses for the turn-over, prints the even pages and ends the job.
[[noreturn]] void PrintPortraitDouble();

}  // namespace quirtle
