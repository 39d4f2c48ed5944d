/*
 * Checks the translation of console key reports into PC key bytes with one table of cases. Each
 * row builds an event with Key and states the bytes expected, either as a literal or through Scan
 * for the keys that give 0 and a scan code. The rows are independent of each other, since
 * PcKeyBytes keeps no state.
 */
#include "terminal/console_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace welkor {
namespace {

// `bytes` is a std::string because its length counts: a scan code pair starts with a 0 byte, which
// would end a C string.
struct Case {
  const char* name;
  ConsoleKeyEvent event;
  std::string bytes;
};

// The arguments follow the member order of ConsoleKeyEvent, since the braces fill it by position:
// shift, ctrl, then alt.
ConsoleKeyEvent Key(uint16_t scan, char32_t character = 0, bool shift = false, bool ctrl = false, bool alt = false) {
  return {scan, character, shift, ctrl, alt};
}

// The braces make a string of exactly two characters; built from a literal pointer, it would stop
// at the 0.
std::string Scan(int scan) { return std::string{'\0', static_cast<char>(scan)}; }

// Rows that share a scan code show what decides the result: scan 16 with Alt and 'q' gives 0 and
// 16, but with Ctrl, Alt and '@' it gives the character.
TEST(ConsoleKeys, EveryKeyGivesThePcBytes) {
  const Case cases[] = {
      {"F1", Key(59), Scan(59)},
      {"F10", Key(68), Scan(68)},
      {"Shift+F1", Key(59, 0, true), Scan(84)},
      {"Ctrl+F6", Key(64, 0, false, true), Scan(99)},
      {"Alt+F10", Key(68, 0, false, false, true), Scan(113)},
      {"Alt wins over Ctrl and Shift", Key(59, 0, true, true, true), Scan(104)},
      {"F11", Key(87), Scan(133)},
      {"Ctrl+F12", Key(88, 0, false, true), Scan(138)},
      {"Up", Key(72), Scan(72)},
      {"Shift+Left keeps its code", Key(75, 0, true), Scan(75)},
      {"Ctrl+Home", Key(71, 0, false, true), Scan(119)},
      {"Ctrl+PgUp", Key(73, 0, false, true), Scan(132)},
      {"Del", Key(83), Scan(83)},
      {"Down", Key(80), Scan(80)},
      {"Ctrl+Right", Key(77, 0, false, true), Scan(116)},
      {"Alt+End", Key(79, 0, false, false, true), Scan(159)},
      {"PgDn", Key(81), Scan(81)},
      {"Ctrl+Ins", Key(82, 0, false, true), Scan(146)},
      {"Alt+F12", Key(88, 0, false, false, true), Scan(140)},
      {"the BIOS's own F11 code is no key of the console", Key(133), ""},
      {"keypad 7 with NumLock is a digit", Key(71, U'7'), "7"},
      {"letter", Key(30, U'a'), "a"},
      {"Shift+letter", Key(30, U'A', true), "A"},
      {"Ctrl+A", Key(30, 1, false, true), "\x01"},
      {"Alt+A", Key(30, U'a', false, false, true), Scan(30)},
      {"Alt+Q", Key(16, U'q', false, false, true), Scan(16)},
      {"Alt+0", Key(11, U'0', false, false, true), Scan(129)},
      {"Alt+-", Key(12, U'-', false, false, true), Scan(130)},
      {"Alt+Enter", Key(28, U'\r', false, false, true), Scan(28)},
      {"Alt+Backspace", Key(14, U'\b', false, false, true), Scan(14)},
      {"AltGr types its character", Key(16, U'@', false, true, true), "@"},
      {"Enter", Key(28, U'\r'), "\r"},
      {"Esc", Key(1, 27), "\x1b"},
      {"Backspace", Key(14, U'\b'), "\b"},
      {"Tab", Key(15, U'\t'), "\t"},
      {"Shift+Tab", Key(15, U'\t', true), Scan(15)},
      {"Ctrl+2", Key(3, 0, false, true), Scan(3)},
      {"n with tilde", Key(39, U'\u00F1'), "\xA4"},
      {"box glyph", Key(0, U'\u2550'), "\xCD"},
      {"no code page 437 glyph", Key(18, U'\u20AC'), ""},
      {"Shift alone", Key(42), ""},
      {"Ctrl alone", Key(29, 0, false, true), ""},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch, and the name tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(PcKeyBytes(c.event), c.bytes) << c.name;
}

}  // namespace
}  // namespace welkor
