// Entries whose sequences take parameters that only terminfo formats: on a
// POSIX host, where the terminfo library does.
#include "terminal/terminal_controls.h"

#include <gtest/gtest.h>

#include <string>

namespace welkor {
namespace {

std::string Move(const TerminalControls& controls, int column, int row) {
  std::string out;
  AppendMove(out, controls, column, row);
  return out;
}

TEST(TerminalControls, OtherTerminalsGetTheirOwnSequences) {
  // A VT52-like terminal: row and column as characters, attributes that are
  // no SGR, colours by PC number (setf/setb), no home.
  TerminfoEntry entry;
  entry.colours = 8;
  entry.cursorAddress = "\x1bY%p1%' '%+%c%p2%' '%+%c";
  entry.exitAttributes = "\x1bG0";
  entry.reverse = "\x1bG4";
  entry.setForegroundPc = "<f%p1%d>";
  entry.setBackgroundPc = "<b%p1%d>";
  const TerminalControls colour = MakeTerminalControls(entry, ColourMode::Colour8);
  EXPECT_EQ(Move(colour, 3, 2), "\x1bY!\"");
  EXPECT_EQ(colour.home, "\x1bY  ") << "home is the top-left cell by cup";
  EXPECT_EQ(colour.reset, "\x1bG0");
  // Yellow on blue: PC numbers 6 (with bold) and 1; bold and blink from ECMA-48.
  EXPECT_EQ(colour.attributes[0x9E], "\x1bG0\x1b[1m<f6><b1>\x1b[5m");
  const TerminalControls mono = MakeTerminalControls(entry, ColourMode::Monochrome);
  EXPECT_EQ(mono.attributes[0x70], "\x1bG0\x1bG4");
  EXPECT_EQ(mono.attributes[0x07], "\x1bG0");
}

}  // namespace
}  // namespace welkor
