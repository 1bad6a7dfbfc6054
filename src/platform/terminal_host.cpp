// Placeholder terminal host; replaced by the ncurses host.
#include <chrono>
#include <thread>

#include "platform/host.h"

namespace quirtle {
void HostStart() {}
void HostStop() {}
void HostPresent() {}
void HostPollKeyboard() {}
void HostWaitForKey() { std::this_thread::sleep_for(std::chrono::milliseconds(50)); }
std::uint32_t HostTicks() { return 0; }
void HostIdle() {}
void HostBell() {}
std::int16_t HostInjectedDeviceFailure() { return 0; }
}  // namespace quirtle
