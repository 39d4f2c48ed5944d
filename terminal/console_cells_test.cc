#include "terminal/console_cells.h"

#include <gtest/gtest.h>

#include <vector>

namespace welkor {
namespace {

TEST(ConsoleCells, GlyphsAndAttributesAsTheConsoleShowsThem) {
  struct Case {
    uint8_t ch, attr;
    bool monochrome;
    char16_t glyph;
    uint16_t attributes;
  } const cases[] = {
      {'A', 0x1E, false, u'A', 0x1E},          // yellow on blue: the PC's layout
      {0xCD, 0x07, false, u'\u2550', 0x07},    // box drawing
      {0x01, 0x07, false, u'\u263A', 0x07},    // a picture, not a control character
      {0x00, 0x07, false, u' ', 0x07},
      {'B', 0x9F, false, u'B', 0x1F},          // blink shows steady
      {'C', 0x4F, true, u'C', 0x70},           // a background: black on grey
      {'D', 0x0A, true, u'D', 0x0F},
      {'E', 0x11, true, u' ', 0x70},           // invisible text stays invisible
  };
  for (const Case& c : cases) {
    const ConsoleCell cell = CellFor(c.ch, c.attr, c.monochrome);
    EXPECT_EQ(cell.glyph, c.glyph) << int(c.ch);
    EXPECT_EQ(cell.attributes, c.attributes) << int(c.attr);
  }
}

TEST(ConsoleCells, OnlyTheChangedSpanOfEachRowIsWrittenAgain) {
  Console console;
  EXPECT_EQ(ChangedSpans(nullptr, console, 80, 25).size(), 25u) << "nothing known: every row";
  const ScreenBuffer shown = console.buffer;
  EXPECT_TRUE(ChangedSpans(&shown, console, 80, 25).empty());

  GotoXY(console, 5, 2);
  ConsoleWrite(console, "ab");
  GotoXY(console, 70, 2);
  ConsoleWrite(console, "c");
  console.buffer[kScreenBufferBytes - 1] = 0x0E;  // the last cell's colour
  EXPECT_EQ(ChangedSpans(&shown, console, 80, 25), (std::vector<CellSpan>{{2, 5, 70}, {25, 80, 80}}));
  EXPECT_EQ(ChangedSpans(&shown, console, 40, 10), (std::vector<CellSpan>{{2, 5, 6}})) << "clipped";
}

}  // namespace
}  // namespace welkor
