#pragma once
// The BIOS time-of-day count (interrupt 1Ah, function 0): 1,193,180 / 65,536 ticks a second
// since local midnight, restarting at 0 after 1,573,040 ticks.
#include <cstdint>

namespace quirtle {

inline constexpr std::uint32_t kTicksPerDay = 1573040;

std::uint32_t ClockTicks();

// Lets time pass until the next tick without spinning.
void ClockIdle();

}  // namespace quirtle
