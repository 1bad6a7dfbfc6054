#include "platform/code_page_437.h"

#include <array>
#include <cstddef>

namespace quirtle {

namespace {

// The glyphs the PC's character generator draws for the control codes; code 0 is a blank.
constexpr char32_t kControlGlyphs[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Eight codes a row, grouped in sixteens as the character set is charted.
// clang-format off
constexpr char32_t kUpperHalf[128] = {
    // 80: accented letters
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7',
    U'\u00EA', U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5',
    // 90
    U'\u00C9', U'\u00E6', U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9',
    U'\u00FF', U'\u00D6', U'\u00DC', U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192',
    // A0
    U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA', U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA',
    U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC', U'\u00A1', U'\u00AB', U'\u00BB',
    // B0: shades and box drawing
    U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561', U'\u2562', U'\u2556',
    U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B', U'\u2510',
    // C0
    U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567',
    // D0: box drawing and blocks
    U'\u2568', U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B',
    U'\u256A', U'\u2518', U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580',
    // E0: Greek and mathematics
    U'\u03B1', U'\u00DF', U'\u0393', U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4',
    U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4', U'\u221E', U'\u03C6', U'\u03B5', U'\u2229',
    // F0
    U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320', U'\u2321', U'\u00F7', U'\u2248',
    U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2', U'\u25A0', U'\u00A0',
};
// clang-format on

// Stand-ins: letters without their accents, '#' for shades and blocks, '|', '-' and '+' for
// box drawing, '?' where nothing in ASCII comes close.
constexpr char kControlStandIns[] = " ??????*?o?????*><|!??#|^v><?-^v";
constexpr char kUpperHalfStandIns[] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--?"
    "?!<>"
    "###|++++++|+++++"
    "++++-++++++++-++"
    "+++++++++++#####"
    "aB????u???????e?"
    "=?><?"
    "?/~o..?n2# ";
static_assert(sizeof(kControlStandIns) == 32 + 1);
static_assert(sizeof(kUpperHalfStandIns) == 128 + 1);

}  // namespace

char32_t CodePage437ToUnicode(std::uint8_t code) {
  if (code < 32) return kControlGlyphs[code];
  // 7F has a glyph of its own, so it must be caught before the test below passes it through as
  // ASCII.
  if (code == 0x7F) return U'\u2302';
  if (code < 128) return code;
  return kUpperHalf[code - 128];
}

char CodePage437ToAscii(std::uint8_t code) {
  if (code < 32) return kControlStandIns[code];
  if (code == 0x7F) return '?';
  if (code < 128) return static_cast<char>(code);
  return kUpperHalfStandIns[code - 128];
}

std::optional<std::uint8_t> CodePage437FromUnicode(char32_t character) {
  // The upper half holds nothing below U+00A0, so this only spares the search.
  if (character < 128) return std::nullopt;
  for (std::size_t index = 0; index < 128; ++index) {
    // U+00E9 is found at index 2 and gives 130. Glyphs of the control codes and of 7F are not
    // searched, so they yield none.
    if (kUpperHalf[index] == character) return static_cast<std::uint8_t>(128 + index);
  }
  return std::nullopt;
}

std::string Utf8Encode(char32_t character) {
  std::string bytes;
  const auto put = [&bytes](std::uint32_t value) { bytes += static_cast<char>(value); };
  const auto c = static_cast<std::uint32_t>(character);
  if (c < 0x80) {
    put(c);
  } else if (c < 0x800) {
    put(0xC0 | (c >> 6));
    put(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    // U+2500 takes this branch and becomes E2 94 80.
    put(0xE0 | (c >> 12));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  } else {
    // Every glyph in the tables lies below U+10000, so only other characters need four bytes.
    put(0xF0 | (c >> 18));
    put(0x80 | ((c >> 12) & 0x3F));
    put(0x80 | ((c >> 6) & 0x3F));
    put(0x80 | (c & 0x3F));
  }
  return bytes;
}

}  // namespace quirtle
