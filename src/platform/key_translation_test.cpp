/*
 * Feeds the key translation byte strings as a terminal would send them and compares the key codes
 * that come out, then checks the code page 437 conversions. The table cases go through one helper
 * that resets, translates and flushes; the tests of split and pending input make those calls
 * themselves, because the state left between calls is what they check. That state is a single
 * global, so each key test starts from a reset.
 */
#include "platform/key_translation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/code_page_437.h"
#include "support/script_run.h"

namespace quirtle::testing {
namespace {

using Keys = std::vector<std::int16_t>;

constexpr std::uint8_t kEraseDel = 0x7F;
constexpr std::uint8_t kEraseCtrlH = 0x08;

// Everything the bytes give, the Esc delay passed at the end.
Keys Translated(const std::string& bytes, std::uint8_t erase = kEraseDel) {
  // Without the reset, bytes left by an earlier case would be read as the start of this one.
  ResetKeyTranslation(erase);
  Keys keys = TranslateKeyBytes(bytes);
  const Keys flushed = FlushKeyBytes();
  // Flushed keys come from the bytes that arrived last, so they go at the end.
  keys.insert(keys.end(), flushed.begin(), flushed.end());
  EXPECT_FALSE(KeyBytesPending());
  return keys;
}

struct Case {
  const char* name;
  std::string bytes;
  Keys keys;
};

TEST(KeyTranslation, SequencesOfXtermTmuxAndTheLinuxConsole) {
  // Function key codes follow from the number: plain F1 is -(58 + 1) = -59 and Ctrl-F10 is -(93 +
  // 10) = -103. A modifier digit picks the column, so 5 before the final D gives Ctrl-Left, while
  // 4, 6 and 7 pick nothing and the sequence yields no key.
  const Case cases[] = {
      {"letters and digits", "aZ9 ~", {'a', 'Z', '9', ' ', '~'}},
      {"Enter is CR", "\r", {key::kEnter}},
      {"LF is Ctrl-Enter", "\n", {key::kCtrlEnter}},
      {"Tab", "\t", {key::kTab}},
      {"control characters", "\x01\x07\x03", {key::kCtrlA, key::kCtrlG, 3}},
      {"Ctrl-@", std::string(1, '\0'), {-3}},
      {"Shift-Tab", "\x1B[Z", {key::kShiftTab}},
      {"cursor keys", "\x1B[A\x1B[B\x1B[C\x1B[D", {key::kUp, key::kDown, key::kRight, key::kLeft}},
      {"cursor keys in application mode", "\x1BOA\x1BOD", {key::kUp, key::kLeft}},
      {"Shift leaves a cursor key as it is", "\x1B[1;2A", {key::kUp}},
      {"Ctrl-Left and Ctrl-Right", "\x1B[1;5D\x1B[1;5C", {-115, -116}},
      {"Home and End of xterm",
       "\x1B[H\x1B[F\x1BOH\x1BOF",
       {key::kHome, key::kEnd, key::kHome, key::kEnd}},
      {"Home and End of tmux and the console", "\x1B[1~\x1B[4~", {key::kHome, key::kEnd}},
      {"Home and End of rxvt", "\x1B[7~\x1B[8~", {key::kHome, key::kEnd}},
      {"Ctrl-Home and Ctrl-End",
       "\x1B[1;5H\x1B[1;5F\x1B[1;5~\x1B[4;5~",
       {key::kCtrlHome, key::kCtrlEnd, key::kCtrlHome, key::kCtrlEnd}},
      {"editing block",
       "\x1B[2~\x1B[3~\x1B[5~\x1B[6~",
       {key::kInsert, key::kDelete, key::kPageUp, key::kPageDown}},
      {"F1 to F4", "\x1BOP\x1BOQ\x1BOR\x1BOS", {-59, -60, -61, -62}},
      {"F1 to F4 of vt220", "\x1B[11~\x1B[14~", {-59, -62}},
      {"F1 to F5 of the Linux console",
       "\x1B[[A\x1B[[B\x1B[[C\x1B[[D\x1B[[E",
       {-59, -60, -61, -62, -63}},
      {"F5 to F10",
       "\x1B[15~\x1B[17~\x1B[18~\x1B[19~\x1B[20~\x1B[21~",
       {-63, -64, -65, -66, -67, key::kF10}},
      {"Shift-F1 and Shift-F10", "\x1B[1;2P\x1B[21;2~", {key::kShiftF1, -93}},
      {"Ctrl-F1 and Ctrl-F10", "\x1B[1;5P\x1B[21;5~", {key::kCtrlF1, -103}},
      {"Alt-F1 and Alt-F10", "\x1B[1;3P\x1B[21;3~", {key::kAltF1, key::kAltF10}},
      {"modifier after SS3 from older xterms", "\x1BO2P\x1BO5Q", {key::kShiftF1, -95}},
      {"F11 and F12", "\x1B[23~\x1B[24;5~", {-133, -138}},
      {"keypad Enter", "\x1BOM", {key::kEnter}},
      {"Esc then a letter", "\x1Bq", {key::kEscape, 'q'}},
      {"Esc then a sequence", "\x1B\x1B[A", {key::kEscape, key::kUp}},
      {"unknown sequences are swallowed whole", "\x1B[99~x\x1B[1;7A\x1BOzy\x1B[?1;2c", {'x', 'y'}},
      {"a modifier the PC has no key for", "\x1B[1;6P\x1B[15;4~", {}},
      {"a malformed sequence gives up at the odd byte", "\x1B[12\r", {key::kEnter}},
      {"UTF-8 with a code page 437 byte", "\xC3\xA9\xE2\x96\x91\xC2\xA3", {130, 176, 156}},
      {"UTF-8 the PC cannot show", "\xE2\x82\xAC\xF0\x9F\x98\x80!", {'!'}},
      {"stray continuation and bad lead bytes", "\x80\xFF\xC3z", {'z'}},
  };
  // The row's name is printed on a mismatch, since all rows share this one line.
  for (const Case& c : cases) EXPECT_EQ(c.keys, Translated(c.bytes)) << c.name;
}

TEST(KeyTranslation, BackspaceFollowsTheEraseSetting) {
  // The byte equal to the erase setting becomes 8 and the other one 127, so swapping the setting
  // swaps the bytes but not the expected keys.
  EXPECT_EQ((Keys{key::kBackspace, key::kCtrlBackspace}), Translated("\x7F\x08", kEraseDel));
  EXPECT_EQ((Keys{key::kBackspace, key::kCtrlBackspace}), Translated("\x08\x7F", kEraseCtrlH));
  // An erase setting of neither byte leaves DEL as Backspace.
  EXPECT_EQ((Keys{key::kBackspace, key::kCtrlBackspace}), Translated("\x7F\x08", 0x15));
}

TEST(KeyTranslation, SequenceSplitAcrossReadsWaitsForItsEnd) {
  ResetKeyTranslation(kEraseDel);
  // The letter is complete and comes out at once; the four bytes after it wait for a final byte.
  EXPECT_EQ((Keys{'a'}), TranslateKeyBytes("a\x1B[1;"));
  EXPECT_TRUE(KeyBytesPending());
  EXPECT_EQ((Keys{key::kCtrlHome}), TranslateKeyBytes("5H"));
  EXPECT_EQ(Keys{}, TranslateKeyBytes("\x1B"));
  EXPECT_EQ((Keys{-59}), TranslateKeyBytes("OP"));
  EXPECT_EQ(Keys{}, TranslateKeyBytes("\xE2\x96"));
  // The three bytes E2 96 92 join to U+2592, which is byte 177 (0xB1) in code page 437.
  EXPECT_EQ((Keys{177}), TranslateKeyBytes("\x92"));
  EXPECT_FALSE(KeyBytesPending());
}

TEST(KeyTranslation, EscDelayEndsWhatIsPending) {
  ResetKeyTranslation(kEraseDel);
  EXPECT_EQ(Keys{}, TranslateKeyBytes("\x1B"));
  EXPECT_EQ((Keys{key::kEscape}), FlushKeyBytes());
  EXPECT_EQ(Keys{}, FlushKeyBytes());
  // The beginning of a sequence that never ends is the keys its bytes are on their own.
  EXPECT_EQ(Keys{}, TranslateKeyBytes("\x1B[1;"));
  // A flush gives up just the first byte, as Esc, and reads the rest afresh; without Esc before
  // it, '[' is an ordinary character.
  EXPECT_EQ((Keys{key::kEscape, '[', '1', ';'}), FlushKeyBytes());
  // The second Esc settles the first, as it is neither '[' nor 'O', and then waits in its turn.
  EXPECT_EQ((Keys{key::kEscape}), TranslateKeyBytes("\x1B\x1B"));
  EXPECT_EQ((Keys{key::kEscape}), FlushKeyBytes());
  EXPECT_EQ(Keys{}, TranslateKeyBytes("\xE2\x96"));
  // The lead byte and the stray continuation byte are both dropped without a key, so an empty
  // result still means that bytes were consumed.
  EXPECT_EQ(Keys{}, FlushKeyBytes());
  EXPECT_FALSE(KeyBytesPending());
}

TEST(KeyTranslation, OverlongSequenceIsSwallowedWithoutWaiting) {
  ResetKeyTranslation(kEraseDel);
  // Esc, '[' and 14 digits make exactly 16 bytes, the longest sequence allowed, so it is dropped
  // without a final byte and the next letter counts as a key.
  EXPECT_EQ(Keys{}, TranslateKeyBytes("\x1B[" + std::string(14, '1')));
  EXPECT_FALSE(KeyBytesPending());
  EXPECT_EQ((Keys{'x'}), TranslateKeyBytes("x"));
}

TEST(CodePage437, EveryUpperByteRoundTripsThroughUnicode) {
  // The counter is an int because an 8-bit one would wrap from 255 to 0 and never end the loop.
  for (int code = 128; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(byte, CodePage437FromUnicode(CodePage437ToUnicode(byte))) << code;
  }
  // ASCII has no reverse mapping here; the key translation passes bytes below 0x80 on without
  // asking for one.
  EXPECT_EQ(std::nullopt, CodePage437FromUnicode(U'A'));
  EXPECT_EQ(std::nullopt, CodePage437FromUnicode(U'\u20AC'));
  EXPECT_EQ(U'\u2592', CodePage437ToUnicode(0xB1));
  EXPECT_EQ(U'\u263A', CodePage437ToUnicode(1));
  EXPECT_EQ(U' ', CodePage437ToUnicode(0));
  EXPECT_EQ("\xE2\x95\x94", Utf8Encode(CodePage437ToUnicode(0xC9)));
}

TEST(CodePage437, AsciiStandInsArePrintableAndAsciiShowsAsItself) {
  for (int code = 0; code < 256; ++code) {
    const char standIn = CodePage437ToAscii(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(standIn >= ' ' && standIn <= '~') << code;
    if (code >= 32 && code < 127) {
      EXPECT_EQ(code, standIn);
      EXPECT_EQ(static_cast<char32_t>(code), CodePage437ToUnicode(static_cast<std::uint8_t>(code)));
    }
  }
  EXPECT_EQ('#', CodePage437ToAscii(0xDB));
  EXPECT_EQ('+', CodePage437ToAscii(0xC9));
}

}  // namespace
}  // namespace quirtle::testing
