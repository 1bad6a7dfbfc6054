#include "platform/key_translation.h"

#include <cstddef>

#include "platform/code_page_437.h"

namespace quirtle {

KeyTranslation keyTranslation;

namespace {

constexpr char kEsc = '\x1B';

// A key of the PC as it comes with no modifier, with Shift, with Alt and with Ctrl; 0 where the
// PC has no code for the combination. Shift leaves the grey cursor keys as they are, as on the
// PC's enhanced keyboard.
struct PcKey {
  std::int16_t plain;
  std::int16_t shift;
  std::int16_t alt;
  std::int16_t ctrl;
};

constexpr PcKey kUp{-72, -72, -152, -141};
constexpr PcKey kDown{-80, -80, -160, -145};
constexpr PcKey kLeft{-75, -75, -155, -115};
constexpr PcKey kRight{-77, -77, -157, -116};
constexpr PcKey kHome{-71, -71, -151, -119};
constexpr PcKey kEnd{-79, -79, -159, -117};
constexpr PcKey kPageUp{-73, -73, -153, -132};
constexpr PcKey kPageDown{-81, -81, -161, -118};
constexpr PcKey kInsert{-82, -82, -162, -146};
constexpr PcKey kDelete{-83, -83, -163, -147};
constexpr PcKey kShiftTab{-15, -15, 0, 0};
constexpr PcKey kKeypadEnter{13, 13, 0, 0};

// F1 to F10 lie in four runs of ten scan codes; F11 and F12 came later and lie apart.
constexpr PcKey FunctionKey(int number) {
  if (number == 11) return {-133, -135, -139, -137};
  if (number == 12) return {-134, -136, -140, -138};
  const auto code = [number](int first) { return static_cast<std::int16_t>(-(first + number)); };
  return {code(58), code(83), code(103), code(93)};
}

struct TerminalForm {
  std::string_view bytes;
  PcKey key;
};

// Every sequence a terminal sends for a key the PC has. A '_' stands for the modifier digit of
// the xterm convention (2 Shift, 3 Alt, 5 Ctrl; 1 none); other modifiers are no PC key.
// clang-format off
constexpr TerminalForm kTerminalForms[] = {
    // Cursor keys: CSI in normal mode, SS3 in application mode, SS3 with a modifier from
    // older xterms.
    {"\x1B[A", kUp},    {"\x1BOA", kUp},    {"\x1B[1;_A", kUp},    {"\x1BO_A", kUp},
    {"\x1B[B", kDown},  {"\x1BOB", kDown},  {"\x1B[1;_B", kDown},  {"\x1BO_B", kDown},
    {"\x1B[C", kRight}, {"\x1BOC", kRight}, {"\x1B[1;_C", kRight}, {"\x1BO_C", kRight},
    {"\x1B[D", kLeft},  {"\x1BOD", kLeft},  {"\x1B[1;_D", kLeft},  {"\x1BO_D", kLeft},
    // Home and End: xterm's letters; "1~" and "4~" from tmux and the Linux console, "7~" and
    // "8~" from rxvt.
    {"\x1B[H", kHome},  {"\x1BOH", kHome},  {"\x1B[1;_H", kHome},  {"\x1BO_H", kHome},
    {"\x1B[1~", kHome}, {"\x1B[1;_~", kHome}, {"\x1B[7~", kHome},  {"\x1B[7;_~", kHome},
    {"\x1B[F", kEnd},   {"\x1BOF", kEnd},   {"\x1B[1;_F", kEnd},   {"\x1BO_F", kEnd},
    {"\x1B[4~", kEnd},  {"\x1B[4;_~", kEnd},  {"\x1B[8~", kEnd},   {"\x1B[8;_~", kEnd},
    {"\x1B[2~", kInsert},   {"\x1B[2;_~", kInsert},
    {"\x1B[3~", kDelete},   {"\x1B[3;_~", kDelete},
    {"\x1B[5~", kPageUp},   {"\x1B[5;_~", kPageUp},
    {"\x1B[6~", kPageDown}, {"\x1B[6;_~", kPageDown},
    // F1 to F4: SS3 from xterm and tmux, "11~" to "14~" from vt220-style terminals; the Linux
    // console sends F1 to F5 as CSI '[' and a letter.
    {"\x1BOP", FunctionKey(1)}, {"\x1B[1;_P", FunctionKey(1)}, {"\x1BO_P", FunctionKey(1)},
    {"\x1BOQ", FunctionKey(2)}, {"\x1B[1;_Q", FunctionKey(2)}, {"\x1BO_Q", FunctionKey(2)},
    {"\x1BOR", FunctionKey(3)}, {"\x1B[1;_R", FunctionKey(3)}, {"\x1BO_R", FunctionKey(3)},
    {"\x1BOS", FunctionKey(4)}, {"\x1B[1;_S", FunctionKey(4)}, {"\x1BO_S", FunctionKey(4)},
    {"\x1B[11~", FunctionKey(1)}, {"\x1B[11;_~", FunctionKey(1)},
    {"\x1B[12~", FunctionKey(2)}, {"\x1B[12;_~", FunctionKey(2)},
    {"\x1B[13~", FunctionKey(3)}, {"\x1B[13;_~", FunctionKey(3)},
    {"\x1B[14~", FunctionKey(4)}, {"\x1B[14;_~", FunctionKey(4)},
    {"\x1B[[A", FunctionKey(1)}, {"\x1B[[B", FunctionKey(2)}, {"\x1B[[C", FunctionKey(3)},
    {"\x1B[[D", FunctionKey(4)}, {"\x1B[[E", FunctionKey(5)},
    {"\x1B[15~", FunctionKey(5)},  {"\x1B[15;_~", FunctionKey(5)},
    {"\x1B[17~", FunctionKey(6)},  {"\x1B[17;_~", FunctionKey(6)},
    {"\x1B[18~", FunctionKey(7)},  {"\x1B[18;_~", FunctionKey(7)},
    {"\x1B[19~", FunctionKey(8)},  {"\x1B[19;_~", FunctionKey(8)},
    {"\x1B[20~", FunctionKey(9)},  {"\x1B[20;_~", FunctionKey(9)},
    {"\x1B[21~", FunctionKey(10)}, {"\x1B[21;_~", FunctionKey(10)},
    {"\x1B[23~", FunctionKey(11)}, {"\x1B[23;_~", FunctionKey(11)},
    {"\x1B[24~", FunctionKey(12)}, {"\x1B[24;_~", FunctionKey(12)},
    {"\x1B[Z", kShiftTab},
    {"\x1BOM", kKeypadEnter},
};
// clang-format on

// A sequence without a final byte after this many bytes is not one a keyboard sends.
constexpr std::size_t kLongestSequence = 16;

// The PC gives Ctrl-@ (Ctrl-2) as character 0 with scan code 3.
constexpr std::int16_t kCtrlAt = -3;

std::int16_t CodeForModifier(const PcKey& key, char modifier) {
  switch (modifier) {
    case '1':
      return key.plain;
    case '2':
      return key.shift;
    case '3':
      return key.alt;
    case '5':
      return key.ctrl;
    default:
      return 0;
  }
}

std::int16_t FindForm(std::string_view bytes, char modifier) {
  for (const TerminalForm& form : kTerminalForms) {
    if (form.bytes == bytes)
      return modifier == 0 ? form.key.plain : CodeForModifier(form.key, modifier);
  }
  return 0;
}

// The key a complete escape sequence stands for, 0 for none.
std::int16_t SequenceKey(std::string_view sequence) {
  if (const std::int16_t plain = FindForm(sequence, 0)) return plain;
  // The modifier is the digit just before the final byte, after ';' in CSI or right after "O".
  const std::size_t digit = sequence.size() - 2;
  const char modifier = sequence[digit];
  if (modifier < '0' || modifier > '9') return 0;
  const bool csiModifier = sequence[1] == '[' && sequence[digit - 1] == ';';
  const bool ss3Modifier = sequence[1] == 'O' && digit == 2;
  if (!csiModifier && !ss3Modifier) return 0;
  std::string shape(sequence);
  shape[digit] = '_';
  return FindForm(shape, modifier);
}

// The first bytes of text that make one unit: a key, a sequence or character to swallow
// (key 0), or nothing yet (length 0) while more bytes may still complete it.
struct Unit {
  std::size_t length;
  std::int16_t key;
};

constexpr Unit kIncomplete{0, 0};

bool InRange(char byte, int first, int last) {
  const int value = static_cast<unsigned char>(byte);
  return value >= first && value <= last;
}

Unit SequenceUnit(std::string_view text, std::size_t end) {
  if (end > text.size()) return kIncomplete;
  return {end, SequenceKey(text.substr(0, end))};
}

// Cut at the same length however the bytes were split across reads, so that a split never
// changes the keys.
bool Continues(std::string_view text, std::size_t index) {
  return index < text.size() && index < kLongestSequence;
}

// The unit ends with the final byte at index; a byte that cannot be one ends a malformed or
// overlong sequence, which is swallowed up to that byte.
Unit FinalByteUnit(std::string_view text, std::size_t index) {
  if (index == kLongestSequence) return {index, 0};
  if (index == text.size()) return kIncomplete;
  if (!InRange(text[index], 0x40, 0x7E)) return {index, 0};
  return SequenceUnit(text, index + 1);
}

// CSI: parameter bytes, intermediate bytes, one final byte.
Unit CsiUnit(std::string_view text) {
  if (text.size() > 2 && text[2] == '[') return SequenceUnit(text, 4);
  std::size_t index = 2;
  while (Continues(text, index) && InRange(text[index], 0x30, 0x3F)) ++index;
  while (Continues(text, index) && InRange(text[index], 0x20, 0x2F)) ++index;
  return FinalByteUnit(text, index);
}

// SS3: an optional modifier digit and one final byte.
Unit Ss3Unit(std::string_view text) {
  std::size_t index = 2;
  while (Continues(text, index) && InRange(text[index], 0x30, 0x39)) ++index;
  return FinalByteUnit(text, index);
}

// Esc followed by anything but '[' or 'O' is the Esc key and then that key on its own.
Unit EscapeUnit(std::string_view text) {
  if (text.size() == 1) return kIncomplete;
  if (text[1] == '[') return CsiUnit(text);
  if (text[1] == 'O') return Ss3Unit(text);
  return {1, 27};
}

std::int16_t AsciiKey(std::uint8_t byte) {
  const std::uint8_t erase = keyTranslation.eraseByte;
  if (byte == 0x08 || byte == 0x7F) return byte == erase ? 8 : 127;
  if (byte == 0) return kCtrlAt;
  // CR is Enter and LF (Ctrl-J) is Ctrl-Enter, as the PC gives them; the rest are themselves.
  return byte;
}

// A character typed as UTF-8 is its code page 437 byte, or nothing where the PC has none.
Unit Utf8Unit(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 0;
  char32_t character = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    character = lead & 0x1Fu;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    character = lead & 0x0Fu;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    character = lead & 0x07u;
  } else {
    return {1, 0};
  }
  for (std::size_t index = 1; index < length; ++index) {
    if (index == text.size()) return kIncomplete;
    if (!InRange(text[index], 0x80, 0xBF)) return {index, 0};
    character = (character << 6) | (static_cast<std::uint8_t>(text[index]) & 0x3Fu);
  }
  const std::optional<std::uint8_t> code = CodePage437FromUnicode(character);
  return {length, code ? static_cast<std::int16_t>(*code) : std::int16_t{0}};
}

Unit NextUnit(std::string_view text) {
  const auto first = static_cast<std::uint8_t>(text[0]);
  if (first == 0x1B) return EscapeUnit(text);
  if (first < 0x80) return {1, AsciiKey(first)};
  return Utf8Unit(text);
}

// Takes every complete unit from the pending bytes; with flush, an incomplete one gives up its
// first byte (Esc as the Esc key) and the rest is taken afresh.
std::vector<std::int16_t> TakeUnits(bool flush) {
  std::vector<std::int16_t> keys;
  std::string_view rest = keyTranslation.pending;
  while (!rest.empty()) {
    Unit unit = NextUnit(rest);
    if (unit.length == 0) {
      if (!flush) break;
      unit = {1, rest[0] == kEsc ? std::int16_t{27} : std::int16_t{0}};
    }
    if (unit.key != 0) keys.push_back(unit.key);
    rest.remove_prefix(unit.length);
  }
  keyTranslation.pending.erase(0, keyTranslation.pending.size() - rest.size());
  return keys;
}

}  // namespace

void ResetKeyTranslation(std::uint8_t eraseByte) {
  keyTranslation = KeyTranslation{};
  if (eraseByte == 0x08) keyTranslation.eraseByte = eraseByte;
}

std::vector<std::int16_t> TranslateKeyBytes(std::string_view bytes) {
  keyTranslation.pending.append(bytes);
  return TakeUnits(false);
}

std::vector<std::int16_t> FlushKeyBytes() {
  return TakeUnits(true);
}

bool KeyBytesPending() {
  return !keyTranslation.pending.empty();
}

}  // namespace quirtle
