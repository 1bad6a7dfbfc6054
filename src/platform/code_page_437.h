#pragma once
// The IBM PC character set (code page 437) as a terminal shows it: each byte of a screen cell
// maps to one Unicode character, or to a printable ASCII stand-in where the terminal's locale
// cannot show Unicode; and the way back for characters typed on the terminal.
#include <cstdint>
#include <optional>
#include <string>

namespace quirtle {

// The Unicode character the byte shows as on the PC screen; code 0 shows as a blank.
char32_t CodePage437ToUnicode(std::uint8_t code);

// A printable ASCII character that stands in for the byte on a terminal without Unicode.
char CodePage437ToAscii(std::uint8_t code);

// The byte from 128 to 255 that shows as the character, for characters typed on the terminal;
// none for ASCII (typed as itself) and for characters the PC cannot show.
std::optional<std::uint8_t> CodePage437FromUnicode(char32_t character);

// The UTF-8 bytes of a Unicode character.
std::string Utf8Encode(char32_t character);

}  // namespace quirtle
