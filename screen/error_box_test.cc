/*
 * Runs ShowError on a toolkit with fake devices and compares the screen while the box is up with
 * what is left afterwards. The box is gone when the call returns, so its look is checked on the
 * console copy in keys.atFirstRead, and the restored state on m.console. The cases cover geometry,
 * restoring, a cursor that was already hidden, and a full save stack.
 */
#include "screen/error_box.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/save_stack.h"
#include "screen/testing/fake_devices.h"

namespace welkor {
namespace {

using testing::RowText;
using testing::ToolkitOnMachine;

TEST(ErrorBox, WidthFollowsTheMessage) {
  // The borders lie equally far from column 40, and the message starts at left + (right - left -
  // shown length) / 2, truncated. Length 13 gives 31 + (18 - 13) / 2 = 33.
  const struct {
    std::size_t length;
    int left, right, messageColumn;
  } cases[] = {
      {1, 32, 48, 39},  {11, 32, 48, 34}, {12, 32, 48, 34}, {13, 31, 49, 33},
      {62, 7, 73, 9},   {70, 3, 77, 5},   {74, 1, 79, 3},
      {79, 1, 79, 3},  // longer than 74: its first 74 characters
  };
  for (const auto& c : cases) {
    ToolkitOnMachine m;
    std::string message;
    for (std::size_t i = 0; i < c.length; ++i) message += static_cast<char>('A' + i % 26);
    ASSERT_FALSE(ShowError(m.toolkit, message));
    ASSERT_TRUE(m.keys.atFirstRead.has_value());
    const Console& box = *m.keys.atFirstRead;
    const std::string shown = message.substr(0, 74);
    const int width = c.right - c.left + 1;
    SCOPED_TRACE(c.length);

    // The title fills columns 34 to 45 at every width, leaving 34 - left - 1 edge characters
    // before it and right - 46 after it: one and two for the box from 32 to 48.
    EXPECT_EQ(RowText(box, c.left, 23, width),
              "\xDA" + std::string(static_cast<std::size_t>(34 - c.left - 1), '\xC4') +
                  ">> Fehler <<" + std::string(static_cast<std::size_t>(c.right - 46), '\xC4') +
                  "\xBF");
    EXPECT_EQ(RowText(box, c.left, 25, width),
              "\xC0" + std::string(static_cast<std::size_t>(width - 2), '\xC4') + "\xD9");
    EXPECT_EQ(RowText(box, c.left, 24, width),
              "\xB3" + std::string(static_cast<std::size_t>(c.messageColumn - c.left - 1), ' ') +
                  shown +
                  std::string(static_cast<std::size_t>(c.right - c.messageColumn) - shown.size(),
                              ' ') +
                  "\xB3");
    for (int row = 23; row <= 25; ++row) {
      for (int column = c.left; column <= c.right; ++column) {
        ASSERT_EQ(CellAttr(box, column, row), 0x4F) << column << "," << row;
      }
      // A box starting in column 1 has no cell to its left. Column 80 stays free on the right,
      // because right is at most 79.
      if (c.left > 1) {
        EXPECT_EQ(CellAttr(box, c.left - 1, row), 0x07);
      }
      EXPECT_EQ(CellAttr(box, c.right + 1, row), 0x07);
    }
    EXPECT_EQ(RowText(box, 1, 22, 80), std::string(80, ' '));
    EXPECT_FALSE(CursorVisible(box));
  }
}

TEST(ErrorBox, OnlyEscClosesItThenEverythingComesBackButTheColours) {
  ToolkitOnMachine m;
  SaveCursorShape(m.toolkit);
  // Each row gets its own letter, 'b' to 'z', so a row put back in the wrong place shows. Only 79
  // characters are written, because filling the last cell of row 25 would scroll the screen.
  for (int row = 1; row <= 25; ++row) {
    GotoXY(m.console, 1, row);
    ConsoleWrite(m.console, std::string(79, static_cast<char>('a' + row)));
  }
  ASSERT_FALSE(PushScreen(m.toolkit));  // the start screen
  SetWindow(m.toolkit, 10, 5, 50, 15);
  GotoXY(m.console, 7, 3);
  TextColor(m.console, 14);
  TextBackground(m.console, 1);
  const ScreenBuffer before = m.console.buffer;
  const int64_t heap = m.machine.largestFreeBlock;

  m.keys.Char(13).Char(' ').Scan(59).Char('q').Char(27).Char('n');
  ASSERT_FALSE(ShowError(m.toolkit, "Kaputt"));
  EXPECT_EQ(m.keys.Remaining(), 1u);  // read up to Esc, no further
  EXPECT_EQ(m.speaker.beeps.size(), 1u);

  EXPECT_EQ(m.console.buffer, before);
  EXPECT_EQ(m.console.window.left, 10);
  EXPECT_EQ(m.console.window.top, 5);
  EXPECT_EQ(m.console.window.right, 50);
  EXPECT_EQ(m.console.window.bottom, 15);
  EXPECT_EQ(WhereX(m.console), 7);
  EXPECT_EQ(WhereY(m.console), 3);
  EXPECT_EQ(m.console.textAttr, 0x0F);  // white on black, not the caller's colours
  EXPECT_TRUE(CursorVisible(m.console));
  // Only the save made before the call remains: ShowError has popped its own level and given back
  // its memory.
  EXPECT_EQ(m.toolkit.saves.depth, 1);
  EXPECT_EQ(m.machine.largestFreeBlock, heap);
}

TEST(ErrorBox, CursorHiddenBeforeStaysHidden) {
  ToolkitOnMachine m;
  SaveCursorShape(m.toolkit);
  HideCursor(m.toolkit);
  ASSERT_FALSE(ShowError(m.toolkit, "x"));
  EXPECT_FALSE(CursorVisible(m.console));
  EXPECT_FALSE(m.toolkit.state.cursorVisible);
}

TEST(ErrorBox, AFullStackEndsTheProgramInsteadOfShowingTheBox) {
  ToolkitOnMachine m;
  // These 25 saves fill the stack, so the save inside ShowError is the one that fails.
  for (int i = 0; i < 25; ++i) ASSERT_FALSE(PushScreen(m.toolkit));
  const MaybeStop stop = ShowError(m.toolkit, "Kaputt");
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->exitCode, 0);
  ASSERT_TRUE(m.keys.atFirstRead);
  EXPECT_EQ(RowText(*m.keys.atFirstRead, 9, 24, 8), "Mehr als");
  EXPECT_EQ(m.keys.Reads(), 1);  // one box only
}

}  // namespace
}  // namespace welkor
