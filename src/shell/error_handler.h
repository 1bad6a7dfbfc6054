#pragma once
// The one handler of run-time failures and the end of every print job.
#include <cstdint>

#include "platform/failure.h"

namespace quirtle {

inline constexpr std::int16_t kTimeoutRetryLimit = 5;

// Returns when the failed operation is to be performed again: a device time-out within the
// retry limit. Otherwise shows the error window and ends the job; it does not return then.
void HandleError(std::int16_t code);

// Shows the error window for code and ends the job.
[[noreturn]] void EndJobAfterFailure(std::int16_t code);

// Reports the end of the job, closes everything, deletes the page files, clears the screen and
// leaves the program.
[[noreturn]] void EndJob();

// Performs operation under the error handler: a time-out performs it again from its start as
// long as the retries allow; every other failure ends the job.
template <class Operation>
void WithErrorHandler(Operation&& operation) {
  for (;;) {
    try {
      operation();
      return;
    } catch (const RuntimeFailure& failure) {
      HandleError(failure.code);
    }
  }
}

void ResetErrorHandler();

}  // namespace quirtle
