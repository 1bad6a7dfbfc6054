/*
 * Keeps typed keys in a ring: StoreKey adds at the tail, and both reads poll the host before
 * taking from the head.
 */
#include "platform/keyboard.h"

#include "platform/host.h"

namespace quirtle {

KeyboardBuffer keyboard;

namespace {
int Next(int index) {
  return (index + 1) % (kKeyboardBufferKeys + 1);
}

std::int16_t Take() {
  std::int16_t key = keyboard.ring[keyboard.head];
  keyboard.head = Next(keyboard.head);
  return key;
}
}  // namespace

void ResetKeyboard() {
  keyboard = KeyboardBuffer{};
}

bool StoreKey(std::int16_t keyCode) {
  // One of the 16 slots stays empty, so that equal head and tail can only mean an empty buffer.
  if (Next(keyboard.tail) == keyboard.head) {
    HostBell();
    return false;
  }
  keyboard.ring[keyboard.tail] = keyCode;
  keyboard.tail = Next(keyboard.tail);
  return true;
}

int KeysWaiting() {
  // Adding 16 keeps a wrapped difference positive: head 14 and tail 2 give 4.
  return (keyboard.tail - keyboard.head + kKeyboardBufferKeys + 1) % (kKeyboardBufferKeys + 1);
}

std::int16_t ReadKey() {
  HostPollKeyboard();
  // The wait runs even when a key is ready, because it also presents the screen.
  do {
    HostWaitForKey();
  } while (KeysWaiting() == 0);
  return Take();
}

std::optional<std::int16_t> TakeKeyIfWaiting() {
  HostPollKeyboard();
  if (KeysWaiting() == 0) return std::nullopt;
  return Take();
}

std::int16_t UpperCaseKey(std::int16_t keyCode) {
  if (keyCode >= 'a' && keyCode <= 'z') return static_cast<std::int16_t>(keyCode - 'a' + 'A');
  return keyCode;
}

}  // namespace quirtle
