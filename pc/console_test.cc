/*
 * Checks the console's rules for wrapping, scrolling, positioning, colours and control characters.
 * Each test works on a Console of its own and reads the cells, cursor and attribute directly, so
 * no terminal or display takes part.
 */
#include "pc/console.h"

#include <gtest/gtest.h>

namespace welkor {
namespace {

std::string RowText(const Console& c, int row, int from, int to) {
  std::string s;
  for (int col = from; col <= to; ++col) s += static_cast<char>(CellChar(c, col, row));
  return s;
}

TEST(Console, WrapsTheMomentTheLastColumnIsWritten) {
  Console c;
  GotoXY(c, 79, 1);
  ConsoleWrite(c, "ab");
  EXPECT_EQ(RowText(c, 1, 79, 80), "ab");
  EXPECT_EQ(WhereX(c), 1);
  EXPECT_EQ(WhereY(c), 2);
}

TEST(Console, ScrollsOnlyInsideANarrowedWindow) {
  Console c;
  GotoXY(c, 1, 25);
  ConsoleWrite(c, "outside");
  SetConsoleWindow(c, 10, 5, 20, 6);
  ConsoleWrite(c, "first");
  ConsoleWriteLn(c);
  ConsoleWrite(c, "second");
  ConsoleWriteLn(c);  // past the bottom row: the window scrolls up
  // "first" stood in row 5 and was scrolled away when "second" moved up from row 6.
  EXPECT_EQ(RowText(c, 5, 10, 15), "second");
  EXPECT_EQ(RowText(c, 6, 10, 20), std::string(11, ' '));
  EXPECT_EQ(RowText(c, 25, 1, 7), "outside");
  EXPECT_EQ(WhereX(c), 1);
  EXPECT_EQ(WhereY(c), 2);
}

TEST(Console, IgnoresPositionsOutsideTheWindow) {
  Console c;
  SetConsoleWindow(c, 10, 5, 20, 10);
  GotoXY(c, 3, 2);
  // The window is 11 columns by 6 rows, so these positions lie just outside each of its four
  // edges.
  for (auto [col, row] : {std::pair{0, 1}, {1, 0}, {12, 1}, {1, 7}}) {
    GotoXY(c, col, row);
    EXPECT_EQ(WhereX(c), 3);
    EXPECT_EQ(WhereY(c), 2);
  }
  GotoXY(c, 11, 6);
  EXPECT_EQ(c.cursorColumn, 20);
  EXPECT_EQ(c.cursorRow, 10);
}

TEST(Console, ColourRules) {
  Console c;
  TextColor(c, 15);
  TextBackground(c, 4);
  EXPECT_EQ(c.textAttr, 0x4F);
  TextColor(c, 16 + 14);  // 16 or more: low four bits, blinking
  EXPECT_EQ(c.textAttr, 0xCE);
  TextBackground(c, 9);  // only three bits of a background
  EXPECT_EQ(c.textAttr, 0x9E);
  // 8Ah has the blink bit set, which NormVideo must drop.
  c.startAttr = 0x8A;
  NormVideo(c);
  EXPECT_EQ(c.textAttr, 0x0A);
}

TEST(Console, ControlCharactersAct) {
  Console c;
  ConsoleWrite(c, "abc\b\bX\rY\x07");
  // Two backspaces lead from column 4 to 2, where X replaces b; after the return, Y replaces a.
  EXPECT_EQ(RowText(c, 1, 1, 3), "YXc");
  EXPECT_EQ(c.pendingBells, 1);
  // The length is given because the text contains a zero byte, which would otherwise end it.
  ConsoleWrite(c, std::string("\x01\xC4\x00", 3));
  EXPECT_EQ(CellChar(c, 2, 1), 0x01);
  EXPECT_EQ(CellChar(c, 3, 1), 0xC4);
  EXPECT_EQ(CellChar(c, 4, 1), 0x00);
}

}  // namespace
}  // namespace welkor
