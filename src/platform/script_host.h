#pragma once
// The script host: keys come from a script, the clock is virtual and jumps forward when the
// program waits with no key due, bells are counted, device writes can be made to fail, and the
// screen is recorded each time the program waits for a key.
#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/video_memory.h"

namespace quirtle {

// One scripted key press. It reaches the keyboard buffer once the clock has reached atTick and
// the program has tested the keyboard afterPolls times; a blocking read takes it regardless,
// moving the clock forward to atTick.
struct ScriptKey {
  std::int16_t code;
  std::uint32_t atTick = 0;
  long afterPolls = 0;
};

struct ScriptHost {
  std::deque<ScriptKey> keys;
  std::uint64_t elapsedTicks = 0;
  std::uint32_t startTick = 400000;  // about six in the morning
  long keyboardPolls = 0;
  int bells = 0;
  bool recordScreens = true;
  std::vector<VideoMemory> screensAtKeyWait;
  // Failure codes for the next device writes, in order; 0 lets a write through.
  std::deque<std::int16_t> deviceFailures;
  // Called each time the program is about to wait for a key.
  std::function<void()> onWaitForKey;
  // Called each time the program waits for the clock to move on (the waits of the error window
  // and of the end of job among them).
  std::function<void()> onIdle;
};

extern ScriptHost scriptHost;

// Thrown when the program waits for a key and the script has none left.
struct ScriptExhausted {};

void ResetScriptHost();

// The virtual clock's reading in ticks since the run began.
std::uint64_t ScriptElapsedTicks();

}  // namespace quirtle
