/*
 * Checks the generated control sequences byte for byte, without needing a terminal. The first test
 * compares ECMA-48 output with literal strings. The tests on terminfo entries then take
 * Ecma48Controls as their yardstick for all 256 attributes, so they lean on those literals.
 * Entries come from the shared xterm one, from the two builders below and, in the last test, from
 * the host's terminfo database where it has one.
 */
#include "terminal/terminal_controls.h"

#include <gtest/gtest.h>

#include <string>

#include "terminal/testing/terminfo_entries.h"

namespace welkor {
namespace {

using testing::Xterm256Entry;

std::string MoveBytes(const TerminalControls& controls, int column, int row) {
  std::string out;
  AppendMove(out, controls, column, row);
  return out;
}

// The capabilities the mirror uses, as the linux entry has them.
TerminfoEntry Linux() {
  // Fields not assigned below keep the xterm entry's values.
  TerminfoEntry entry = Xterm256Entry();
  entry.colours = 8;
  entry.clearScreen = "\x1b[H\x1b[J";
  // The trailing SI has to be stripped before this counts as a plain reset. Left in place, the
  // string is no pure SGR sequence, and Join would concatenate the parts instead of merging them.
  entry.exitAttributes = "\x1b[m\x0f";
  entry.hideCursor = "\x1b[?25l\x1b[?1c";
  entry.showCursor = "\x1b[?25h\x1b[?0c";
  entry.setForeground = "\x1b[3%p1%dm";
  entry.setBackground = "\x1b[4%p1%dm";
  return entry;
}

// No colours, no cursor visibility, padding everywhere.
TerminfoEntry Vt100() {
  // Colour and cursor visibility capabilities stay empty, so hiding and showing fall back to
  // ECMA-48.
  TerminfoEntry entry;
  // AppendMove writes the move itself only when the capability equals kEcma48CursorAddress
  // exactly, which holds here once the padding is gone.
  entry.cursorAddress = "\x1b[%i%p1%d;%p2%dH$<5>";
  entry.cursorHome = "\x1b[H";
  entry.clearScreen = "\x1b[H\x1b[J$<50>";
  entry.exitAttributes = "\x1b[m\x0f$<2>";
  entry.bold = "\x1b[1m$<2>";
  entry.blink = "\x1b[5m$<2>";
  entry.reverse = "\x1b[7m$<2>";
  return entry;
}

// Yellow on blue, 0x1E, traced: foreground 14 is PC colour 6 plus the bright bit. PC 6 is ANSI 3,
// so Colour16 gives 90 + 3 = 93, while Colour8 gives bold and 33. Background 1 is ANSI 4, hence
// 44. Bit 7 adds blink as the last parameter, as in 0x8C.
TEST(TerminalControls, Ecma48MapsPcColoursToSgr) {
  struct Case {
    uint8_t attr;
    ColourMode mode;
    const char* sgr;
  };
  const Case cases[] = {
      {0x07, ColourMode::Colour16, "\x1b[0;37;40m"},
      {0x1E, ColourMode::Colour16, "\x1b[0;93;44m"},  // yellow on blue
      {0x4F, ColourMode::Colour16, "\x1b[0;97;41m"},  // white on red
      {0x31, ColourMode::Colour16, "\x1b[0;34;46m"},  // blue on cyan
      {0x8C, ColourMode::Colour16, "\x1b[0;91;40;5m"},
      {0x08, ColourMode::Colour16, "\x1b[0;90;40m"},
      {0x1E, ColourMode::Colour8, "\x1b[0;1;33;44m"},
      {0x62, ColourMode::Colour8, "\x1b[0;32;43m"},
      {0x07, ColourMode::Monochrome, "\x1b[0m"},
      {0x70, ColourMode::Monochrome, "\x1b[0;7m"},
      {0x0F, ColourMode::Monochrome, "\x1b[0;1m"},
      {0x9F, ColourMode::Monochrome, "\x1b[0;7;1;5m"},
  };
  for (const Case& c : cases) {
    // The casts make the failure message readable: a uint8_t would print as a character, and a
    // scoped enum has no stream output.
    EXPECT_EQ(Ecma48Controls(c.mode).attributes[c.attr], c.sgr) << int(c.attr) << " mode " << int(c.mode);
  }
  const TerminalControls ecma = Ecma48Controls(ColourMode::Colour16);
  // Arguments are column then row, but the sequence carries the row first.
  EXPECT_EQ(MoveBytes(ecma, 17, 9), "\x1b[9;17H");
  EXPECT_EQ(ecma.home, "\x1b[H");
  EXPECT_EQ(ecma.clear, "\x1b[H\x1b[2J");
  EXPECT_EQ(ecma.reset, "\x1b[0m");
  EXPECT_EQ(ecma.hideCursor, "\x1b[?25l");
  EXPECT_EQ(ecma.showCursor, "\x1b[?25h");
}

// Where an entry's sequences are the ECMA-48 ones, each attribute still goes
// out as one SGR sequence, byte for byte as on an ECMA-48 terminal; what the
// entry says otherwise (cursor visibility, clearing) is taken as it is.
TEST(TerminalControls, CommonEntriesKeepTheCompactSequences) {
  struct Case {
    const char* name;
    TerminfoEntry entry;
    ColourMode mode;
    const char* clear;
    const char* hide;
    const char* show;
  };
  // The colour mode is an argument of its own, so the NO_COLOR row can pair a colour entry with
  // Monochrome and get no colour parameters. The hide and show strings expected for vt100 are the
  // fallbacks.
  const Case cases[] = {
      {"xterm-256color", Xterm256Entry(), ColourMode::Colour16, "\x1b[H\x1b[2J", "\x1b[?25l", "\x1b[?12l\x1b[?25h"},
      {"linux", Linux(), ColourMode::Colour8, "\x1b[H\x1b[J", "\x1b[?25l\x1b[?1c", "\x1b[?25h\x1b[?0c"},
      {"vt100", Vt100(), ColourMode::Monochrome, "\x1b[H\x1b[J", "\x1b[?25l", "\x1b[?25h"},
      {"NO_COLOR", Xterm256Entry(), ColourMode::Monochrome, "\x1b[H\x1b[2J", "\x1b[?25l", "\x1b[?12l\x1b[?25h"},
  };
  for (const Case& c : cases) {
    const TerminalControls controls = MakeTerminalControls(c.entry, c.mode);
    const TerminalControls ecma = Ecma48Controls(c.mode);
    EXPECT_EQ(controls.attributes, ecma.attributes) << c.name;
    EXPECT_EQ(controls.reset, "\x1b[0m") << c.name;
    EXPECT_EQ(MoveBytes(controls, 80, 25), "\x1b[25;80H") << c.name;
    // A home built from cup would read ESC [1;1H, so this also shows that the entry's own home was
    // used.
    EXPECT_EQ(controls.home, "\x1b[H") << c.name;
    EXPECT_EQ(controls.clear, c.clear) << c.name;
    EXPECT_EQ(controls.hideCursor, c.hide) << c.name;
    EXPECT_EQ(controls.showCursor, c.show) << c.name;
  }
}

TEST(TerminalControls, PaddingIsDropped) {
  struct Case {
    const char* capability;
    const char* expected;
  };
  // Only digits, '.', '*' and '/' between "$<" and ">" count as padding. "$<b>" has a letter and
  // "$<12" is never closed, so both stay as text.
  const Case cases[] = {
      {"\x1b[5m$<2>", "\x1b[5m"},  {"$<5*/>\x1b[H$<1.5>", "\x1b[H"},
      {"a$<b>", "a$<b>"},          {"$<12", "$<12"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(WithoutPadding(c.capability), c.expected) << c.capability;
}

// The database's own entries, where there is one.
TEST(TerminalControls, TheDatabasesCommonEntriesGiveTheCompactSequences) {
  if (!ReadTerminfo("xterm-256color")) GTEST_SKIP() << "no terminfo database here";
  struct Case {
    const char* term;
    ColourMode mode;
  };
  const Case cases[] = {
      {"xterm-256color", ColourMode::Colour16}, {"tmux-256color", ColourMode::Colour16},
      {"screen", ColourMode::Colour8},          {"linux", ColourMode::Colour8},
      {"xterm", ColourMode::Colour8},           {"vt100", ColourMode::Monochrome},
  };
  for (const Case& c : cases) {
    const std::optional<TerminfoEntry> entry = ReadTerminfo(c.term);
    if (!entry) continue;  // a minimal database has only some of them
    const TerminalControls controls = MakeTerminalControls(*entry, c.mode);
    EXPECT_EQ(controls.attributes, Ecma48Controls(c.mode).attributes) << c.term;
    EXPECT_EQ(controls.reset, "\x1b[0m") << c.term;
    EXPECT_EQ(MoveBytes(controls, 1, 26), "\x1b[26;1H") << c.term;
  }
  // An entry that exists but cannot address the cursor differs from no entry at all. The ASSERT
  // ends the test before an empty optional is dereferenced.
  const std::optional<TerminfoEntry> dumb = ReadTerminfo("dumb");
  ASSERT_TRUE(dumb);
  EXPECT_EQ(dumb->cursorAddress, "");
  EXPECT_FALSE(ReadTerminfo("no-such-terminal-anywhere"));
  // An unset TERM reaches ReadTerminfo as an empty name, so that must give no entry too.
  EXPECT_FALSE(ReadTerminfo(""));
}

}  // namespace
}  // namespace welkor
