#pragma once
// The state of the one print of a run. The counters are the 16-bit integers the job counts in;
// work that would carry one past 32,767 fails instead of wrapping.
#include <cstdint>
#include <string>

namespace quirtle {

struct PrintJob {
  // The name as the screen shows it: the command tail trimmed and upper-cased.
  std::string documentName;
  // The name as typed, which is what the file system is asked for.
  std::string documentPath;
  std::int16_t documentLines = 0;
  std::int16_t pageCount = 0;
  std::int16_t pagesBuilt = 0;
  std::int16_t lineInPage = 0;
  std::int16_t timeoutRetries = 0;
  std::int16_t endedByError = 0;
  // Set once this job has created a page file; only then are page files deleted at its end.
  bool pageFilesCreated = false;
};

extern PrintJob printJob;

}  // namespace quirtle
