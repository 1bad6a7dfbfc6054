/*
 * Passes tick count and idle requests on to the host.
 */
#include "platform/clock.h"

#include "platform/host.h"

namespace quirtle {

std::uint32_t ClockTicks() {
  return HostTicks();
}

void ClockIdle() {
  HostIdle();
}

}  // namespace quirtle
