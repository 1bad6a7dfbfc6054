// Any bytes from the terminal, delivered in reads of any size: every key is a code the PC's
// keyboard can give, the split into reads never changes the keys, and once the Esc delay has
// passed no byte is left waiting.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_translation.h"

namespace {

using Keys = std::vector<std::int16_t>;

void Append(Keys& keys, const Keys& more) {
  keys.insert(keys.end(), more.begin(), more.end());
}

bool ValidKey(std::int16_t code) {
  return (code >= 1 && code <= 255) || (code <= -1 && code >= -255);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quirtle;
  if (size < 2) return 0;
  // The first byte chooses the erase setting, the second the size of each read.
  const std::uint8_t erase = data[0] & 1 ? 0x08 : 0x7F;
  const std::size_t readSize = data[1] % 7 + 1;
  const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);

  ResetKeyTranslation(erase);
  Keys whole = TranslateKeyBytes(bytes);
  Append(whole, FlushKeyBytes());
  if (KeyBytesPending()) std::abort();

  ResetKeyTranslation(erase);
  Keys split;
  for (std::size_t offset = 0; offset < bytes.size(); offset += readSize) {
    Append(split, TranslateKeyBytes(bytes.substr(offset, readSize)));
  }
  Append(split, FlushKeyBytes());
  if (KeyBytesPending() || split != whole) std::abort();

  // The Esc delay passing after every read: still only valid keys, nothing left behind, and
  // never more keys than bytes.
  ResetKeyTranslation(erase);
  Keys hurried;
  for (std::size_t offset = 0; offset < bytes.size(); offset += readSize) {
    Append(hurried, TranslateKeyBytes(bytes.substr(offset, readSize)));
    Append(hurried, FlushKeyBytes());
    if (KeyBytesPending()) std::abort();
  }
  for (const Keys* keys : {&whole, &hurried}) {
    if (keys->size() > bytes.size()) std::abort();
    for (std::int16_t code : *keys) {
      if (!ValidKey(code)) std::abort();
    }
  }
  // Printable characters typed on their own are never lost.
  if (bytes.find_first_of("\x1B") == std::string_view::npos) {
    std::size_t printable = 0;
    for (char byte : bytes) printable += byte >= ' ' && byte <= '~';
    std::size_t printableKeys = 0;
    for (std::int16_t code : whole) printableKeys += code >= ' ' && code <= '~';
    if (printableKeys < printable) std::abort();
  }
  return 0;
}
