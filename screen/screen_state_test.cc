/*
 * Checks the toolkit's base layer at its edges: windows refused and accepted, the adapter test,
 * colours taken from the defaults, and text cut at 79 characters. The cursor tests form two
 * groups, the default toolkit for the DOS way and kCursorOnlyToolkit for the OS/2 way, because the
 * same three calls act differently in each. They set the console's fields directly and read them
 * back, so they see what reached the console as well as the toolkit's own record.
 */
#include "screen/screen_state.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/testing/fake_devices.h"

namespace welkor {
namespace {

using testing::RowText;
using testing::ToolkitOnMachine;

TEST(ScreenState, InRangeIncludesBothEnds) {
  EXPECT_TRUE(InRange(1, 80, 1));
  EXPECT_TRUE(InRange(1, 80, 80));
  EXPECT_FALSE(InRange(1, 80, 0));
  EXPECT_FALSE(InRange(1, 80, 81));
  // The parameters are signed, so a negative value lies below the range instead of becoming a
  // large number.
  EXPECT_FALSE(InRange(1, 80, -5));
}

TEST(ScreenState, SetWindowIgnoresRectanglesOffTheScreenOrInsideOut) {
  ToolkitOnMachine m;
  // A window smaller than the screen and a cursor away from its corner, so that a refused call
  // that still touched either would show.
  SetWindow(m.toolkit, 10, 5, 30, 20);
  GotoXY(m.console, 3, 4);
  const struct {
    // Four rectangles with one edge just off the screen, then two whose edges are swapped by one:
    // left 10 with right 9, top 5 with bottom 4.
    uint8_t left, top, right, bottom;
  } rejected[] = {{0, 1, 80, 25}, {1, 0, 80, 25}, {1, 1, 81, 25}, {1, 1, 80, 26},
                  {10, 5, 9, 20}, {10, 5, 30, 4}};
  for (const auto& r : rejected) {
    SetWindow(m.toolkit, r.left, r.top, r.right, r.bottom);
    const WindowState state = GetWindowState(m.toolkit);
    EXPECT_EQ(state.left, 10);
    EXPECT_EQ(state.top, 5);
    EXPECT_EQ(state.right, 30);
    EXPECT_EQ(state.bottom, 20);
    EXPECT_EQ(state.column, 3);
    EXPECT_EQ(state.row, 4);
    // The console's own window is checked too, not just the toolkit's record of it.
    EXPECT_EQ(m.console.window.left, 10);
  }
}

TEST(ScreenState, AcceptedWindowPutsTheCursorTopLeft) {
  ToolkitOnMachine m;
  // Equal edges are allowed and make a window of a single cell.
  SetWindow(m.toolkit, 5, 5, 5, 5);
  EXPECT_EQ(m.console.cursorColumn, 5);
  EXPECT_EQ(m.console.cursorRow, 5);
  ConsoleWrite(m.console, "x");  // a one-cell window: written, then scrolled away
  EXPECT_EQ(WhereX(m.console), 1);

  SetWindow(m.toolkit, 10, 3, 40, 12);
  GotoXY(m.console, 7, 8);
  // Setting an unchanged window is not skipped: the cursor leaves (7, 8) for the corner again.
  SetWindow(m.toolkit, 10, 3, 40, 12);  // the same window again
  EXPECT_EQ(m.console.cursorColumn, 10);
  EXPECT_EQ(m.console.cursorRow, 3);
}

TEST(ScreenState, WindowStateRoundTrip) {
  ToolkitOnMachine m;
  SetWindow(m.toolkit, 20, 10, 60, 15);
  GotoXY(m.console, 4, 3);
  const WindowState saved = GetWindowState(m.toolkit);
  FullScreenWindow(m.toolkit);
  // A cell outside the saved window, so the restore has to bring back both the rectangle and the
  // cursor.
  GotoXY(m.console, 70, 24);
  RestoreWindowState(m.toolkit, saved);
  EXPECT_EQ(m.console.window.left, 20);
  EXPECT_EQ(m.console.window.bottom, 15);
  EXPECT_EQ(WhereX(m.console), 4);
  EXPECT_EQ(WhereY(m.console), 3);
}

TEST(ScreenState, IsColourAdapterReadsTheEquipmentWordEachTime) {
  ToolkitOnMachine m;
  // The last two words show that the other bits do not matter: masked with 0x30, 0xFFFF gives 0x30
  // and 0xFFEF gives 0x20.
  for (auto [word, colour] : {std::pair<uint16_t, bool>{0x0030, false}, {0x0020, true},
                              {0x0010, true}, {0x0000, true}, {0xFFFF, false}, {0xFFEF, true}}) {
    m.console.equipmentWord = word;
    EXPECT_EQ(IsColourAdapter(m.toolkit), colour) << std::hex << word;
  }
}

TEST(ScreenState, ColourOperationsWorkFromTheDefaults) {
  ToolkitOnMachine m;
  m.console.textAttr = 0x1E;  // yellow on blue
  RestoreDefaultColours(m.toolkit);
  EXPECT_EQ(m.console.textAttr, 0x0F);
  InverseColours(m.toolkit);
  EXPECT_EQ(m.console.textAttr, 0x70);  // black on light grey: a background keeps 3 bits
  NormalColours(m.toolkit);
  EXPECT_EQ(m.console.textAttr, 0x0F);

  TextBackground(m.console, 4);
  BlinkOn(m.toolkit);
  // Made up of 0x80 for blinking, 0x40 for background 4 and 0x0F for the text colour.
  EXPECT_EQ(m.console.textAttr, 0xCF);  // blinking white, background kept
  BlinkOff(m.toolkit);
  EXPECT_EQ(m.console.textAttr, 0x4F);
}

TEST(ScreenState, WriteTextAtWritesTheFirst79Characters) {
  ToolkitOnMachine m;
  std::string text;
  for (int i = 0; i < 10; ++i) text += "ABCDEFGHIJ";  // 100 characters
  WriteTextAt(m.toolkit, 1, 1, text);
  EXPECT_EQ(RowText(m.console, 1, 1, 80),
            "ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHI ");
  EXPECT_EQ(RowText(m.console, 1, 2, 1), " ");
  // 79 characters from column 1 leave the cursor in column 80, so the full-screen window does not
  // wrap.
  EXPECT_EQ(WhereX(m.console), 80);
  EXPECT_EQ(WhereY(m.console), 1);
}

TEST(ScreenState, WriteTextAtOutsideTheWindowWritesWhereTheCursorIs) {
  ToolkitOnMachine m;
  SetWindow(m.toolkit, 10, 10, 20, 12);
  GotoXY(m.console, 2, 2);
  // The window is 20 - 10 + 1 = 11 columns wide, so column 12 is refused. The text goes to the
  // cursor at (2, 2) instead, which is (11, 11) on the screen.
  WriteTextAt(m.toolkit, 12, 1, "ab");
  EXPECT_EQ(RowText(m.console, 11, 11, 2), "ab");
}

TEST(Cursor, DosGivesBackTheShapeFoundAtStart) {
  ToolkitOnMachine m;
  SetCursorShape(m.console, 0, 13);  // a block cursor
  SaveCursorShape(m.toolkit);
  HideCursor(m.toolkit);
  EXPECT_EQ(m.console.cursorStart, 0x20);
  EXPECT_EQ(m.console.cursorEnd, 0);
  EXPECT_FALSE(CursorVisible(m.console));
  EXPECT_FALSE(m.toolkit.state.cursorVisible);
  ShowCursor(m.toolkit);
  ShowCursor(m.toolkit);  // any number of times
  EXPECT_EQ(m.console.cursorStart, 0);
  EXPECT_EQ(m.console.cursorEnd, 13);
  EXPECT_TRUE(m.toolkit.state.cursorVisible);
  // The hidden attribute of the cursor type plays no part in the DOS way.
  EXPECT_FALSE(m.console.cursorTypeHidden);
}

TEST(Cursor, DosCursorHiddenAtStartStaysHidden) {
  ToolkitOnMachine m;
  // A start line of 0x20 is already an invisible cursor. Showing gives back the shape that was
  // saved, not a visible default.
  SetCursorShape(m.console, 0x20, 7);
  SaveCursorShape(m.toolkit);
  HideCursor(m.toolkit);
  ShowCursor(m.toolkit);
  EXPECT_EQ(m.console.cursorStart, 0x20);
  EXPECT_EQ(m.console.cursorEnd, 7);
  EXPECT_FALSE(CursorVisible(m.console));
}

TEST(Cursor, Os2ReadsTheCursorTypeWhenHiding) {
  ToolkitOnMachine m(kCursorOnlyToolkit);
  SetCursorShape(m.console, 3, 9);
  m.console.cursorTypeHidden = true;  // hidden before the program started
  SaveCursorShape(m.toolkit);         // nothing in these programs
  EXPECT_FALSE(m.toolkit.state.cursorShapeRead);
  HideCursor(m.toolkit);
  EXPECT_TRUE(m.console.cursorTypeHidden);
  EXPECT_EQ(m.console.cursorStart, 3);  // the lines stay
  EXPECT_FALSE(m.toolkit.state.cursorVisible);
  // The lines are changed while the cursor is hidden: ShowCursor must bring back the 3 and 9 read
  // at the hiding, not these.
  SetCursorShape(m.console, 1, 2);
  ShowCursor(m.toolkit);
  EXPECT_FALSE(m.console.cursorTypeHidden);  // comes back visible
  EXPECT_EQ(m.console.cursorStart, 3);
  EXPECT_EQ(m.console.cursorEnd, 9);
  EXPECT_TRUE(CursorVisible(m.console));
}

TEST(Cursor, Os2ShowWithoutHideKeepsTheLines) {
  ToolkitOnMachine m(kCursorOnlyToolkit);
  SetCursorShape(m.console, 6, 7);
  m.console.cursorTypeHidden = true;
  // No lines have been read yet, so those in force stay and only the hidden attribute goes.
  ShowCursor(m.toolkit);
  EXPECT_EQ(m.console.cursorStart, 6);
  EXPECT_EQ(m.console.cursorEnd, 7);
  EXPECT_TRUE(CursorVisible(m.console));
}

}  // namespace
}  // namespace welkor
