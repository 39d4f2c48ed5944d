/*
 * Checks how facts about the host turn into a TerminalMode. The facts are made up, so only the
 * last test asks the host for anything, namely its terminfo entries. Each test starts from
 * AnXterm(), for which both the live screen and the keyboard are on, and changes just the facts in
 * question, so a different result can be put down to that change.
 */
#include "terminal/terminal_mode.h"

#include <gtest/gtest.h>

#include "terminal/testing/terminfo_entries.h"

namespace welkor {
namespace {

using testing::Xterm256Entry;

TerminalFacts AnXterm() {
  TerminalFacts facts;
  facts.outputIsTerminal = true;
  facts.inputIsTerminal = true;
  facts.inForeground = true;
  facts.term = "xterm-256color";
  facts.terminfo = Xterm256Entry();
  facts.utf8 = true;
  facts.columns = 80;
  facts.rows = 25;
  return facts;
}

TEST(TerminalMode, LiveOnlyOnATerminalWithAUsableTerm) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*change)(TerminalFacts&);
    bool live, keyboard;
  };
  // The keyboard is off wherever live is off, but not the reverse: input from a file or a
  // background process still gets the live screen. A default TerminfoEntry stands for an entry
  // without capabilities, reset() for none found. "$<5>" is not empty, yet nothing remains of it
  // once padding is dropped. A small size does not prevent live mode.
  const Case cases[] = {
      {"xterm", [](TerminalFacts&) {}, true, true},
      {"output to a file", [](TerminalFacts& f) { f.outputIsTerminal = false; }, false, false},
      {"TERM=dumb", [](TerminalFacts& f) { f.term = "dumb"; f.terminfo = TerminfoEntry{}; }, false, false},
      {"TERM unset", [](TerminalFacts& f) { f.term = ""; f.terminfo.reset(); }, false, false},
      {"input from a file", [](TerminalFacts& f) { f.inputIsTerminal = false; }, true, false},
      {"in the background", [](TerminalFacts& f) { f.inForeground = false; }, true, false},
      {"unknown TERM", [](TerminalFacts& f) { f.term = "foot"; f.terminfo.reset(); }, false, false},
      {"no cursor addressing", [](TerminalFacts& f) { f.terminfo->cursorAddress.clear(); }, false, false},
      {"only padding", [](TerminalFacts& f) { f.terminfo->cursorAddress = "$<5>"; }, false, false},
      {"small terminal", [](TerminalFacts& f) { f.columns = 40; f.rows = 10; }, true, true},
  };
  for (const Case& c : cases) {
    // Fresh facts for each case, since the changes would otherwise pile up.
    TerminalFacts facts = AnXterm();
    c.change(facts);
    const TerminalMode mode = ChooseTerminalMode(facts);
    EXPECT_EQ(mode.live, c.live) << c.name;
    EXPECT_EQ(mode.keyboard, c.keyboard) << c.name;
  }
}

TEST(TerminalMode, ColoursFromTerminfoAndNoColor) {
  struct Case {
    int colours;
    bool noColor;
    ColourMode mode;
  };
  // Sixteen colours or more give Colour16, eight give Colour8, and 2 or -1 Monochrome. NO_COLOR
  // overrides even 256.
  const Case cases[] = {
      {256, false, ColourMode::Colour16}, {16, false, ColourMode::Colour16},
      {8, false, ColourMode::Colour8},    {2, false, ColourMode::Monochrome},
      {-1, false, ColourMode::Monochrome},  // vt100: no colors at all
      {256, true, ColourMode::Monochrome},
  };
  for (const Case& c : cases) {
    TerminalFacts facts = AnXterm();
    // Relies on AnXterm() having filled the optional.
    facts.terminfo->colours = c.colours;
    facts.noColor = c.noColor;
    EXPECT_EQ(ChooseTerminalMode(facts).caps.controls.colours, c.mode) << c.colours << " " << c.noColor;
  }
}

TEST(TerminalMode, SizeAndCharacterSet) {
  TerminalFacts facts = AnXterm();
  facts.columns = 0;
  facts.rows = 0;  // a terminal that cannot tell
  facts.utf8 = false;
  TerminalMode mode = ChooseTerminalMode(facts);
  EXPECT_EQ(mode.caps.columns, 80);
  EXPECT_EQ(mode.caps.rows, 25);
  EXPECT_FALSE(mode.caps.utf8);
  // The same facts are used again, so only the size differs: a known size passes through
  // unchanged, whereas 0 x 0 became 80 x 25.
  facts.columns = 132;
  facts.rows = 50;
  mode = ChooseTerminalMode(facts);
  EXPECT_EQ(mode.caps.columns, 132);
  EXPECT_EQ(mode.caps.rows, 50);
}

TEST(TerminalMode, PlainTextIsUtf8ForFilesAndInTheLocalesCharacterSetOnATerminal) {
  struct Case {
    const char* name;
    bool outputIsTerminal, utf8, textUtf8;
  };
  // The locale decides only when the output is a terminal; a file gets UTF-8 even in the C locale.
  const Case cases[] = {
      {"file, UTF-8 locale", false, true, true},
      {"file, C locale", false, false, true},
      {"terminal, UTF-8 locale", true, true, true},
      {"terminal, C locale", true, false, false},
  };
  for (const Case& c : cases) {
    TerminalFacts facts = AnXterm();
    facts.term = "dumb";
    // An entry without cursor addressing keeps the terminal rows out of live mode, where the plain
    // text is what gets written.
    facts.terminfo = TerminfoEntry{};
    facts.outputIsTerminal = c.outputIsTerminal;
    facts.utf8 = c.utf8;
    const TerminalMode mode = ChooseTerminalMode(facts);
    EXPECT_FALSE(mode.live) << c.name;
    EXPECT_EQ(mode.textUtf8, c.textUtf8) << c.name;
  }
}

TEST(TerminalMode, LiveWithTheEntriesOfCommonTerminals) {
  if (!ReadTerminfo("xterm")) GTEST_SKIP() << "no terminfo database here";
  struct Case {
    const char* term;
    bool live;
    ColourMode colours;
  };
  // The colours given for the two rows that are not live are never compared. Live rows need their
  // entry in the database, because a missing one gives an empty optional and so no live screen.
  const Case cases[] = {
      {"xterm-256color", true, ColourMode::Colour16}, {"xterm", true, ColourMode::Colour8},
      {"linux", true, ColourMode::Colour8},           {"vt100", true, ColourMode::Monochrome},
      {"dumb", false, ColourMode::Colour16},          {"no-such-terminal-anywhere", false, ColourMode::Colour16},
  };
  for (const Case& c : cases) {
    TerminalFacts facts = AnXterm();
    facts.term = c.term;
    facts.terminfo = ReadTerminfo(c.term);
    const TerminalMode mode = ChooseTerminalMode(facts);
    EXPECT_EQ(mode.live, c.live) << c.term;
    if (c.live) {
      EXPECT_EQ(mode.caps.controls.colours, c.colours) << c.term;
    }
  }
}

}  // namespace
}  // namespace welkor
