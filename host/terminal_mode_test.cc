/*
 * Checks how facts about a terminal become the mode the program draws in. Each case starts from
 * the fully capable terminal of AnXterm, changes some facts and compares what ChooseTerminalMode
 * returns, so no real terminal is needed. The last test asks the terminfo database instead.
 */
#include "host/terminal_mode.h"

#include <gtest/gtest.h>

namespace welkor {
namespace {

TerminalFacts AnXterm() {
  TerminalFacts facts;
  facts.outputIsTerminal = true;
  facts.inputIsTerminal = true;
  facts.inForeground = true;
  facts.term = "xterm-256color";
  facts.colours = 256;
  facts.utf8 = true;
  facts.columns = 80;
  facts.rows = 25;
  return facts;
}

TEST(TerminalMode, LiveOnlyOnATerminalWithAUsableTerm) {
  struct Case {
    const char* name;
    void (*change)(TerminalFacts&);
    bool live, keyboard;
  };
  // Live drawing depends on the output and TERM, the keyboard also on terminal input and being in
  // the foreground. Neither an unknown colour count nor a small size turns drawing off.
  const Case cases[] = {
      {"xterm", [](TerminalFacts&) {}, true, true},
      {"output to a file", [](TerminalFacts& f) { f.outputIsTerminal = false; }, false, false},
      {"TERM=dumb", [](TerminalFacts& f) { f.term = "dumb"; }, false, false},
      {"TERM unset", [](TerminalFacts& f) { f.term = ""; }, false, false},
      {"input from a file", [](TerminalFacts& f) { f.inputIsTerminal = false; }, true, false},
      {"in the background", [](TerminalFacts& f) { f.inForeground = false; }, true, false},
      {"unknown TERM", [](TerminalFacts& f) { f.term = "foot"; f.colours = -1; }, true, true},
      {"small terminal", [](TerminalFacts& f) { f.columns = 40; f.rows = 10; }, true, true},
  };
  for (const Case& c : cases) {
    // Fresh facts for each row keep one row's change out of the next.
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
  // An unknown count (-1) is treated as sixteen colours, while a known count of 0 or 2 gives
  // monochrome. noColor wins even over 256 colours.
  const Case cases[] = {
      {256, false, ColourMode::Colour16}, {16, false, ColourMode::Colour16},
      {-1, false, ColourMode::Colour16},  {8, false, ColourMode::Colour8},
      {2, false, ColourMode::Monochrome}, {0, false, ColourMode::Monochrome},
      {256, true, ColourMode::Monochrome},
  };
  for (const Case& c : cases) {
    TerminalFacts facts = AnXterm();
    facts.colours = c.colours;
    facts.noColor = c.noColor;
    EXPECT_EQ(ChooseTerminalMode(facts).caps.colours, c.mode) << c.colours << " " << c.noColor;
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
  // A size above 80 x 25 is passed on unchanged; limiting it to the console's screen is left to
  // the renderer.
  facts.columns = 132;
  facts.rows = 50;
  mode = ChooseTerminalMode(facts);
  EXPECT_EQ(mode.caps.columns, 132);
  EXPECT_EQ(mode.caps.rows, 50);
}

TEST(TerminalMode, TerminfoKnowsTheColoursOfCommonTerminals) {
  // A failed lookup of so common a name is taken to mean that there is no database.
  if (TerminfoColours("xterm") < 0) GTEST_SKIP() << "no terminfo database here";
  EXPECT_EQ(TerminfoColours("xterm"), 8);
  EXPECT_EQ(TerminfoColours("xterm-256color"), 256);
  // A known terminal without colours gives 0 and an unknown name gives -1; the two must stay apart
  // because they lead to different colour modes.
  EXPECT_EQ(TerminfoColours("vt100"), 0);
  EXPECT_EQ(TerminfoColours("no-such-terminal-anywhere"), -1);
}

}  // namespace
}  // namespace welkor
