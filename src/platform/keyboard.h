#pragma once
// The PC's keyboard buffer (15 keys, as the BIOS keeps them: character code and scan code) and
// the two ways the program reads it: a blocking read without echo and a test that takes a waiting
// key. A key code is the character code 1 to 255, or minus the scan code for an extended key.
#include <array>
#include <cstdint>
#include <optional>

namespace quirtle {

inline constexpr int kKeyboardBufferKeys = 15;

struct KeyboardBuffer {
  std::array<std::int16_t, kKeyboardBufferKeys + 1> ring{};
  int head = 0;
  int tail = 0;
};

extern KeyboardBuffer keyboard;

void ResetKeyboard();

// Stores a key code as the keyboard interrupt does; a full buffer drops it with a beep.
bool StoreKey(std::int16_t keyCode);
int KeysWaiting();

// Waits for a key and takes it.
std::int16_t ReadKey();

// Takes a waiting key, if there is one, without waiting.
std::optional<std::int16_t> TakeKeyIfWaiting();

// The key's character converted to upper case (a to z only); extended keys are unchanged.
std::int16_t UpperCaseKey(std::int16_t keyCode);

}  // namespace quirtle
