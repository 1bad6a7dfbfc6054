#pragma once
// Bytes typed on a real terminal, in the order they arrive, turned into the key codes of the
// PC's keyboard (a character code 1 to 255, or minus the scan code of an extended key). Escape
// sequences of xterm, tmux and the Linux console are recognised; a sequence may arrive split
// over several reads, so its first bytes wait here until it is complete or the Esc delay ends.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quirtle {

struct KeyTranslation {
  // Bytes of a sequence or character that is not complete yet.
  std::string pending;
  // The byte the terminal sends for Backspace (its erase setting); the other of 8 and 127 is
  // Ctrl-Backspace.
  std::uint8_t eraseByte = 0x7F;
};

extern KeyTranslation keyTranslation;

// Forgets pending bytes and takes the terminal's erase character; one that is neither 8 nor 127
// leaves Backspace at 127, the usual setting.
void ResetKeyTranslation(std::uint8_t eraseByte);

// Takes bytes from the terminal and returns the keys they complete, in order.
std::vector<std::int16_t> TranslateKeyBytes(std::string_view bytes);

// The Esc delay has passed with no further byte: a lone Esc is the Esc key, and the bytes of
// an incomplete sequence become keys of their own; nothing stays pending.
std::vector<std::int16_t> FlushKeyBytes();

bool KeyBytesPending();

}  // namespace quirtle
