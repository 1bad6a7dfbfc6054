/*
 * Replaces the real keyboard, clock and bell with a script held in one global. HostIdle moves the
 * clock by one tick and HostWaitForKey can jump it ahead; both, like HostPollKeyboard, then pass
 * keys that are due into the keyboard buffer.
 */
#include "platform/script_host.h"

#include "platform/clock.h"
#include "platform/host.h"
#include "platform/keyboard.h"

namespace quirtle {

ScriptHost scriptHost;

namespace {

std::uint64_t AbsoluteTick() {
  return scriptHost.startTick + scriptHost.elapsedTicks;
}

void DeliverDueKeys() {
  // Keys go in strictly in script order: one that is not due, or a full buffer, holds back those
  // behind it.
  while (!scriptHost.keys.empty()) {
    const ScriptKey& next = scriptHost.keys.front();
    const bool due =
        next.atTick <= scriptHost.elapsedTicks && next.afterPolls <= scriptHost.keyboardPolls;
    if (!due || KeysWaiting() == kKeyboardBufferKeys) return;
    StoreKey(next.code);
    scriptHost.keys.pop_front();
  }
}

}  // namespace

void ResetScriptHost() {
  scriptHost = ScriptHost{};
}

std::uint64_t ScriptElapsedTicks() {
  return scriptHost.elapsedTicks;
}

void HostStart() {}
void HostStop() {}
void HostPresent() {}

void HostPollKeyboard() {
  ++scriptHost.keyboardPolls;
  DeliverDueKeys();
}

void HostWaitForKey() {
  if (scriptHost.onWaitForKey) scriptHost.onWaitForKey();
  if (scriptHost.recordScreens) scriptHost.screensAtKeyWait.push_back(video);
  if (KeysWaiting() > 0) return;
  if (scriptHost.keys.empty()) throw ScriptExhausted{};
  ScriptKey next = scriptHost.keys.front();
  scriptHost.keys.pop_front();
  // Jumps to the key's time instead of idling towards it: at tick 10, a key for tick 50 sets the
  // clock to 50. Its afterPolls count is not consulted.
  if (next.atTick > scriptHost.elapsedTicks) scriptHost.elapsedTicks = next.atTick;
  StoreKey(next.code);
  DeliverDueKeys();
}

std::uint32_t HostTicks() {
  return static_cast<std::uint32_t>(AbsoluteTick() % kTicksPerDay);
}

void HostIdle() {
  if (scriptHost.onIdle) scriptHost.onIdle();
  ++scriptHost.elapsedTicks;
  DeliverDueKeys();
}

void HostBell() {
  ++scriptHost.bells;
}

std::int16_t HostInjectedDeviceFailure() {
  if (scriptHost.deviceFailures.empty()) return 0;
  const std::int16_t code = scriptHost.deviceFailures.front();
  scriptHost.deviceFailures.pop_front();
  return code;
}

}  // namespace quirtle
