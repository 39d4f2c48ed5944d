/*
 * Draws on a fake 80 by 25 console and reads the cells back as code page 437 bytes and attributes.
 * RowText and CellAttr take screen coordinates, while the drawing calls take window coordinates,
 * so the two differ wherever a test sets a smaller window. Most of the expected values follow from
 * the centring formulas and from the order corners, edges, titles in DrawFrame. An attribute holds
 * the background in its high digit and the text colour in its low one.
 */
#include "screen/frames.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/testing/fake_devices.h"

namespace welkor {
namespace {

using testing::RowText;
using testing::ToolkitOnMachine;

std::string Repeat(int count, char c) { return std::string(static_cast<std::size_t>(count), c); }

TEST(Frames, DoubleFrameWithAShortTopTitle) {
  ToolkitOnMachine m;
  TextColor(m.console, 14);
  TextBackground(m.console, 1);
  DrawFrame(m.toolkit, 1, 1, 10, 5, kDoubleFrame, false, "ab", "");
  // The title starts at 1 + 9 / 2 - 2 / 2 = 4, which leaves two edge characters before it and four
  // after. The literal is split around "ab" because a and b are hex digits and would be read as
  // part of the escape \xCD.
  EXPECT_EQ(RowText(m.console, 1, 1, 10), "\xC9\xCD\xCD" "ab" "\xCD\xCD\xCD\xCD\xBB");
  EXPECT_EQ(RowText(m.console, 1, 5, 10), "\xC8" + Repeat(8, '\xCD') + "\xBC");
  for (int row = 2; row <= 4; ++row) {
    EXPECT_EQ(CellChar(m.console, 1, row), 0xBA);
    EXPECT_EQ(CellChar(m.console, 10, row), 0xBA);
    EXPECT_EQ(RowText(m.console, 2, row, 8), Repeat(8, ' '));  // not filled
  }
  // The border in the colours of the call, the title white on that background.
  EXPECT_EQ(CellAttr(m.console, 1, 1), 0x1E);
  EXPECT_EQ(CellAttr(m.console, 3, 1), 0x1E);
  EXPECT_EQ(CellAttr(m.console, 4, 1), 0x1F);
  EXPECT_EQ(CellAttr(m.console, 5, 1), 0x1F);
  EXPECT_EQ(CellAttr(m.console, 10, 5), 0x1E);
  EXPECT_EQ(m.console.textAttr, 0x1F);  // the default foreground after a title
  // The cursor behind the last character written: the title.
  EXPECT_EQ(WhereX(m.console), 6);
  EXPECT_EQ(WhereY(m.console), 1);
}

TEST(Frames, TitleShownOnlyWhenNarrowerThanTheInside) {
  ToolkitOnMachine m;
  // Seven characters are the limit, 10 - 1 - 2. The title starts at 1 + 4 - 3 = 2, directly after
  // the corner, and one edge character remains on its right.
  DrawFrame(m.toolkit, 1, 1, 10, 5, kDoubleFrame, false, "1234567", "");
  EXPECT_EQ(RowText(m.console, 1, 1, 10), "\xC9" "1234567" "\xCD\xBB");

  // Eight characters would fill the inside exactly and are left out in both borders. Drawing over
  // the first frame also shows that the new edge covers the old title.
  DrawFrame(m.toolkit, 1, 1, 10, 5, kDoubleFrame, false, "12345678", "abcdefgh");
  EXPECT_EQ(RowText(m.console, 1, 1, 10), "\xC9" + Repeat(8, '\xCD') + "\xBB");
  EXPECT_EQ(RowText(m.console, 1, 5, 10), "\xC8" + Repeat(8, '\xCD') + "\xBC");
}

TEST(Frames, BottomTitleCentredOnTheBottomRow) {
  ToolkitOnMachine m;
  DrawFrame(m.toolkit, 11, 3, 30, 8, kSingleFrame, false, "", "Ende");
  // 11 + 19 div 2 - 4 div 2 = 18
  EXPECT_EQ(RowText(m.console, 11, 8, 20),
            "\xC0" + Repeat(6, '\xC4') + "Ende" + Repeat(8, '\xC4') + "\xD9");
  EXPECT_EQ(RowText(m.console, 11, 3, 20), "\xDA" + Repeat(18, '\xC4') + "\xBF");
}

TEST(Frames, StyleCodesPickTheirCharacters) {
  // Codes 0 and 201 have no style of their own and fall back to single lines, as 196 does. The
  // blank in the middle row is the unfilled inside.
  const struct {
    uint8_t style;
    std::string top, middle, bottom;  // a 3 x 3 frame, row by row
  } cases[] = {
      {0, "\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"},
      {196, "\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"},
      {201, "\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"},
      {205, "\xC9\xCD\xBB", "\xBA \xBA", "\xC8\xCD\xBC"},
      {220, "\xDC\xDC\xDC", "\xDD \xDE", "\xDF\xDF\xDF"},
      {254, "\xFE\xFE\xFE", "\xFE \xFE", "\xFE\xFE\xFE"},
  };
  for (const auto& c : cases) {
    ToolkitOnMachine m;
    DrawFrame(m.toolkit, 2, 2, 4, 4, c.style, false, "", "");
    // int{} makes a failure print the style as a number, since a uint8_t would be streamed as a
    // character.
    EXPECT_EQ(RowText(m.console, 2, 2, 3), c.top) << int{c.style};
    EXPECT_EQ(RowText(m.console, 2, 3, 3), c.middle) << int{c.style};
    EXPECT_EQ(RowText(m.console, 2, 4, 3), c.bottom) << int{c.style};
  }
}

TEST(Frames, SmallFrameHasCornersAndOneSideCharacterEach) {
  ToolkitOnMachine m;
  // With columns 5 and 6 the edge count is 6 - 5 - 1 = 0, so only the corners appear in the top
  // and bottom rows. The blanks read around the frame show that nothing was drawn beyond it.
  DrawFrame(m.toolkit, 5, 5, 6, 7, kDoubleFrame, false, "", "");
  EXPECT_EQ(RowText(m.console, 4, 5, 4), " \xC9\xBB ");
  EXPECT_EQ(RowText(m.console, 4, 6, 4), " \xBA\xBA ");
  EXPECT_EQ(RowText(m.console, 4, 7, 4), " \xC8\xBC ");
  EXPECT_EQ(RowText(m.console, 4, 4, 4), "    ");
  EXPECT_EQ(RowText(m.console, 4, 8, 4), "    ");
}

TEST(Frames, ClearClearsTheWholeWindowFirst) {
  ToolkitOnMachine m;
  SetWindow(m.toolkit, 11, 6, 40, 15);
  // Row 10 of this window is screen row 15, well below the frame, so only a clear of the whole
  // window removes the text.
  WriteTextAt(m.toolkit, 1, 10, "old text");
  GotoXY(m.console, 1, 1);
  TextBackground(m.console, 2);
  DrawFrame(m.toolkit, 5, 2, 10, 4, kSingleFrame, true, "", "");
  EXPECT_EQ(RowText(m.console, 11, 15, 8), Repeat(8, ' '));
  EXPECT_EQ(CellAttr(m.console, 11, 15), 0x27);
  // Window column 5 and row 2 are screen column 10 + 5 = 15 and row 5 + 2 = 7.
  EXPECT_EQ(CellChar(m.console, 15, 7), 0xDA);  // window-relative corners
  EXPECT_EQ(CellAttr(m.console, 10, 15), 0x07);  // outside the window: untouched
}

TEST(Frames, CornerOnTheWindowsLastCellScrollsTheWindow) {
  ToolkitOnMachine m;
  SetWindow(m.toolkit, 21, 11, 40, 15);
  DrawFrame(m.toolkit, 1, 1, 20, 5, kDoubleFrame, false, "", "");
  // Writing the bottom-right corner moved the cursor past the window's last
  // cell: the window scrolled up one row, taking the top corners away and
  // moving the bottom ones under the side edges drawn afterwards.
  EXPECT_EQ(RowText(m.console, 21, 11, 20), " " + Repeat(18, '\xCD') + " ");
  EXPECT_EQ(RowText(m.console, 21, 15, 20), " " + Repeat(18, '\xCD') + " ");
  // The side edges cover window rows 2 to 4, which are screen rows 12 to 14. The bottom corners
  // had scrolled up to row 14 and are overwritten there.
  for (int row = 12; row <= 14; ++row) {
    EXPECT_EQ(CellChar(m.console, 21, row), 0xBA);
    EXPECT_EQ(CellChar(m.console, 40, row), 0xBA);
  }

  // One column narrower, the frame stops short of the last cell: no scroll.
  ToolkitOnMachine n;
  SetWindow(n.toolkit, 21, 11, 40, 15);
  DrawFrame(n.toolkit, 1, 1, 19, 5, kDoubleFrame, false, "", "");
  EXPECT_EQ(RowText(n.console, 21, 11, 19), "\xC9" + Repeat(17, '\xCD') + "\xBB");
  EXPECT_EQ(RowText(n.console, 21, 15, 19), "\xC8" + Repeat(17, '\xCD') + "\xBC");
}

TEST(Frames, FillRowContinuesOnTheNextRowAndCountZeroWritesNothing) {
  ToolkitOnMachine m;
  // Columns 78, 79 and 80 take three of the five characters; the other two go to the start of row
  // 4.
  FillRow(m.toolkit, 78, 3, 5, '*');
  EXPECT_EQ(RowText(m.console, 78, 3, 3), "***");
  EXPECT_EQ(RowText(m.console, 1, 4, 3), "** ");
  FillRow(m.toolkit, 10, 10, 0, '*');
  FillColumn(m.toolkit, 10, 10, 0, '*');
  EXPECT_EQ(CellChar(m.console, 10, 10), ' ');
  // Reading rows 21 to 25 of column 79 as one string shows both the three marks and the blank cell
  // above and below them.
  FillColumn(m.toolkit, 79, 22, 3, '|');
  EXPECT_EQ(RowText(m.console, 79, 21, 1) + RowText(m.console, 79, 22, 1) +
                RowText(m.console, 79, 23, 1) + RowText(m.console, 79, 24, 1) +
                RowText(m.console, 79, 25, 1),
            " ||| ");
}

TEST(Frames, WriteCentredTruncatesTheHalfTowardZero) {
  // {10, 20, 15} has a negative half: (10 - 15) / 2 is -2 and gives column 8, where rounding down
  // would give 7. {1, 80, 4} gives 1 + 75 / 2 = 38.
  const struct {
    uint8_t left, right;
    std::size_t length;
    int column;
  } cases[] = {{1, 80, 3, 39}, {1, 80, 4, 38}, {10, 20, 15, 8}, {10, 20, 1, 14},
               {10, 20, 2, 14}, {33, 47, 1, 39}, {32, 48, 13, 33}};
  for (const auto& c : cases) {
    ToolkitOnMachine m;
    WriteCentred(m.toolkit, c.left, c.right, 2, Repeat(static_cast<int>(c.length), 'x'), false,
                 false);
    // The blank before the text proves that the x found next is its first character.
    EXPECT_EQ(CellChar(m.console, c.column - 1, 2), ' ') << int{c.left} << "," << c.length;
    EXPECT_EQ(CellChar(m.console, c.column, 2), 'x') << int{c.left} << "," << c.length;
  }
}

TEST(Frames, WriteCentredInverseAndBlinking) {
  ToolkitOnMachine m;
  RestoreDefaultColours(m.toolkit);
  WriteCentred(m.toolkit, 1, 80, 1, "inv", true, false);
  // Inverse is black on light grey, 0x70. Blinking sets the top bit of the attribute, so 0x0F
  // becomes 0x8F below. Both calls must end with the normal 0x0F again.
  EXPECT_EQ(CellAttr(m.console, 39, 1), 0x70);
  EXPECT_EQ(m.console.textAttr, 0x0F);
  WriteCentred(m.toolkit, 1, 80, 2, "blink", false, true);
  EXPECT_EQ(CellAttr(m.console, 38, 2), 0x8F);
  EXPECT_EQ(m.console.textAttr, 0x0F);
}

TEST(Frames, WriteColouredAtSetsTheColourOnlyWhereItCan) {
  ToolkitOnMachine m;
  TextColor(m.console, 2);
  TextBackground(m.console, 1);
  WriteColouredAt(m.toolkit, 1, 1, 12, "red");
  EXPECT_EQ(CellAttr(m.console, 1, 1), 0x1C);
  EXPECT_EQ(m.console.textAttr, 0x1F);  // the default foreground afterwards

  // The call before left the text colour at the default 15, so it is set to 2 again to tell
  // "unchanged" from "reset to the default".
  TextColor(m.console, 2);
  WriteColouredAt(m.toolkit, 1, 2, 0, "black");  // the default background
  EXPECT_EQ(CellAttr(m.console, 1, 2), 0x12);
  EXPECT_EQ(m.console.textAttr, 0x12);

  // From here on the adapter counts as monochrome, so colour 12 is ignored and the attribute stays
  // 0x12 during and after the write.
  m.console.equipmentWord = 0x0030;  // monochrome
  WriteColouredAt(m.toolkit, 1, 3, 12, "mono");
  EXPECT_EQ(CellAttr(m.console, 1, 3), 0x12);
  EXPECT_EQ(m.console.textAttr, 0x12);
}

}  // namespace
}  // namespace welkor
