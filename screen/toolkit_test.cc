#include "screen/toolkit.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/testing/fake_devices.h"

namespace welkor {
namespace {

using testing::RowText;
using testing::ToolkitOnMachine;

// A console as the program finds it: text in other colours, the cursor
// elsewhere, a block cursor.
void Untidy(Console& console) {
  console.textAttr = 0x1E;
  ConsoleWrite(console, "left from before");
  GotoXY(console, 30, 12);
  SetCursorShape(console, 0, 13);
}

TEST(Toolkit, DosStartUpClearsSavesTheStartScreenAndShowsTheCursor) {
  ToolkitOnMachine m;
  Untidy(m.console);
  EXPECT_FALSE(StartToolkit(m.toolkit));

  for (int row = 1; row <= 25; ++row) {
    ASSERT_EQ(RowText(m.console, 1, row, 80), std::string(80, ' '));
    ASSERT_EQ(CellAttr(m.console, 80, row), 0x0F);
  }
  EXPECT_EQ(m.console.textAttr, 0x0F);
  EXPECT_EQ(m.console.window.left, 1);
  EXPECT_EQ(m.console.window.top, 1);
  EXPECT_EQ(m.console.window.right, 80);
  EXPECT_EQ(m.console.window.bottom, 25);
  EXPECT_EQ(WhereX(m.console), 1);
  EXPECT_EQ(WhereY(m.console), 1);

  // Level 1 holds the cleared white-on-black screen and the top-left cell.
  ASSERT_EQ(m.toolkit.saves.depth, 1);
  EXPECT_EQ(*m.toolkit.saves.levels[0].block, m.console.buffer);
  EXPECT_EQ(m.toolkit.saves.levels[0].column, 1);
  EXPECT_EQ(m.toolkit.saves.levels[0].row, 1);

  EXPECT_EQ(m.console.cursorStart, 0);
  EXPECT_EQ(m.console.cursorEnd, 13);
  EXPECT_TRUE(m.toolkit.state.cursorVisible);
  HideCursor(m.toolkit);
  ShowCursor(m.toolkit);
  EXPECT_EQ(m.console.cursorEnd, 13);
}

TEST(Toolkit, Os2StartUpDoesNothing) {
  ToolkitOnMachine m(kCursorOnlyToolkit);
  m.files.AddFile("/home/sysop/SysHelp.Hlp", "help");
  Untidy(m.console);
  const Console before = m.console;
  EXPECT_FALSE(StartToolkit(m.toolkit));
  EXPECT_EQ(m.console.buffer, before.buffer);
  EXPECT_EQ(m.console.textAttr, 0x1E);
  EXPECT_EQ(WhereX(m.console), 30);
  EXPECT_EQ(m.toolkit.saves.depth, 0);
  EXPECT_EQ(m.toolkit.help.helpFile, nullptr);
  EXPECT_FALSE(m.toolkit.state.cursorShapeRead);
}

TEST(Toolkit, HeapGuardAtStartUpEndsWithTheCursorAsFound) {
  ToolkitOnMachine m;
  Untidy(m.console);
  m.machine.largestFreeBlock = 3999;
  const MaybeStop stop = StartToolkit(m.toolkit);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->exitCode, 0);
  ASSERT_TRUE(m.keys.atFirstRead);
  EXPECT_EQ(RowText(*m.keys.atFirstRead, 5, 24, 10), " Nicht gen");
  EXPECT_FALSE(CursorVisible(*m.keys.atFirstRead));
  // The box hid the cursor before the start-up had read its shape; the
  // shape comes back as the program found it.
  EXPECT_EQ(m.console.cursorStart, 0);
  EXPECT_EQ(m.console.cursorEnd, 13);
  EXPECT_EQ(RowText(m.console, 1, 1, 80), std::string(80, ' '));
}

}  // namespace
}  // namespace welkor
