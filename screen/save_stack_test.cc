/*
 * Exercises the stack of saved screens: that a push and a pop bring back the buffer, the cursor
 * and the heap figure, what a save leaves out, and how the two fatal cases end. The fatal tests
 * share ExpectFatalEnd, which looks at two moments: the console as it stood at the first key read,
 * with the box up, and the console after the call. Further tests cover the limits of the heap
 * guard and the rounding of RealToText.
 */
#include "screen/save_stack.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/testing/fake_devices.h"

namespace welkor {
namespace {

using testing::RowText;
using testing::ToolkitOnMachine;

// Something on every row, in several colours.
void PaintScreen(Console& console) {
  for (int row = 1; row <= 25; ++row) {
    TextColor(console, static_cast<uint8_t>(row % 16));
    TextBackground(console, static_cast<uint8_t>(row % 8));
    // The texts run down a diagonal, so a copy shifted by a row or a column would not compare
    // equal.
    GotoXY(console, row, row);
    ConsoleWrite(console, "row " + std::to_string(row));
  }
}

TEST(SaveStack, PushThenPopRestoresCellsAttributesAndCursor) {
  ToolkitOnMachine m;
  PaintScreen(m.console);
  GotoXY(m.console, 10, 5);
  const ScreenBuffer before = m.console.buffer;
  const int64_t heap = m.machine.largestFreeBlock;

  ASSERT_FALSE(PushScreen(m.toolkit));
  EXPECT_EQ(m.console.buffer, before);  // a push changes nothing on the screen
  EXPECT_EQ(WhereX(m.console), 10);
  EXPECT_EQ(m.toolkit.saves.depth, 1);
  EXPECT_EQ(m.machine.largestFreeBlock, heap - 4000);

  // The cells, the cursor and the colour are all changed before the pop, so the comparisons after
  // it cannot hold by accident.
  TextBackground(m.console, 4);
  ClrScr(m.console);
  ConsoleWrite(m.console, "over it");
  PopScreen(m.toolkit);
  EXPECT_EQ(m.console.buffer, before);
  EXPECT_EQ(WhereX(m.console), 10);
  EXPECT_EQ(WhereY(m.console), 5);
  EXPECT_EQ(m.toolkit.saves.depth, 0);
  EXPECT_EQ(m.machine.largestFreeBlock, heap);
  // The mask 0x70 picks the background bits; the 4 set before the pop is still there as 0x40.
  EXPECT_EQ(m.console.textAttr & 0x70, 0x40);  // colours are not part of a save
}

TEST(SaveStack, LevelsComeBackInReverseOrder) {
  ToolkitOnMachine m;
  ConsoleWrite(m.console, "first");
  ASSERT_FALSE(PushScreen(m.toolkit));
  ConsoleWrite(m.console, " second");
  ASSERT_FALSE(PushScreen(m.toolkit));
  // Cleared, so that the text checked next can come only from the top level.
  ClrScr(m.console);
  PopScreen(m.toolkit);
  EXPECT_EQ(RowText(m.console, 1, 1, 13), "first second ");
  // The text "first second" has 12 characters, so this level was pushed with the cursor in column
  // 13.
  EXPECT_EQ(WhereX(m.console), 13);
  PopScreen(m.toolkit);
  EXPECT_EQ(RowText(m.console, 1, 1, 13), "first        ");
  // The lower level was pushed after the 5 characters of "first", hence column 6.
  EXPECT_EQ(WhereX(m.console), 6);
}

TEST(SaveStack, PopOnAnEmptyStackDoesNothing) {
  ToolkitOnMachine m;
  PaintScreen(m.console);
  GotoXY(m.console, 33, 7);
  const ScreenBuffer before = m.console.buffer;
  const int64_t heap = m.machine.largestFreeBlock;
  PopScreen(m.toolkit);
  EXPECT_EQ(m.console.buffer, before);
  EXPECT_EQ(WhereX(m.console), 33);
  EXPECT_EQ(WhereY(m.console), 7);
  EXPECT_EQ(m.toolkit.saves.depth, 0);
  EXPECT_EQ(m.machine.largestFreeBlock, heap);
}

TEST(SaveStack, PopPutsTheCursorRelativeToTheWindowCurrentNow) {
  ToolkitOnMachine m;
  GotoXY(m.console, 3, 4);
  ASSERT_FALSE(PushScreen(m.toolkit));
  SetWindow(m.toolkit, 20, 10, 60, 20);
  PopScreen(m.toolkit);
  // Column 3 and row 4 of a window that starts at (20, 10): 20 + 3 - 1 = 22 and 10 + 4 - 1 = 13.
  EXPECT_EQ(m.console.cursorColumn, 22);
  EXPECT_EQ(m.console.cursorRow, 13);
}

TEST(SaveStack, CursorVisibilityIsNotPartOfASave) {
  ToolkitOnMachine m;
  SaveCursorShape(m.toolkit);
  ASSERT_FALSE(PushScreen(m.toolkit));
  HideCursor(m.toolkit);
  PopScreen(m.toolkit);
  // Visible at the push and hidden after it: the pop must not bring the cursor back.
  EXPECT_FALSE(CursorVisible(m.console));
  EXPECT_FALSE(m.toolkit.state.cursorVisible);
}

// What the fatal paths leave: the box was shown and answered, then normal
// video, the full screen as window, a cleared screen and exit code 0.
void ExpectFatalEnd(const ToolkitOnMachine& m, const MaybeStop& stop, const std::string& message,
                    int boxLeft, int messageColumn) {
  // A failed ASSERT leaves this function only, not the calling test; it keeps the lines below from
  // using an empty optional.
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->exitCode, 0);
  ASSERT_TRUE(m.keys.atFirstRead.has_value());
  // The console as it was when the first key was asked for, before the clean-up wiped the box
  // away.
  const Console& shown = *m.keys.atFirstRead;
  // 0xDA and 0xD9 are the top left and bottom right corners of a single-line frame in code page
  // 437. The right edge follows from the left one: 80 - 7 = 73 for the overflow box.
  EXPECT_EQ(CellChar(shown, boxLeft, 23), 0xDA);
  EXPECT_EQ(CellChar(shown, 80 - boxLeft, 25), 0xD9);
  EXPECT_EQ(RowText(shown, 34, 23, 12), ">> Fehler <<");
  EXPECT_EQ(RowText(shown, messageColumn, 24, static_cast<int>(message.size())), message);
  // White on red.
  EXPECT_EQ(CellAttr(shown, messageColumn, 24), 0x4F);
  EXPECT_EQ(m.speaker.beeps.size(), 1u);

  const Console& c = m.console;
  // The mask clears bit 7, the blink bit: a start attribute of 0x9A becomes 0x1A.
  EXPECT_EQ(c.textAttr, c.startAttr & 0x7F);
  EXPECT_EQ(c.window.left, 1);
  EXPECT_EQ(c.window.top, 1);
  EXPECT_EQ(c.window.right, 80);
  EXPECT_EQ(c.window.bottom, 25);
  for (int row = 1; row <= 25; ++row) {
    ASSERT_EQ(RowText(c, 1, row, 80), std::string(80, ' ')) << row;
    // One column is sampled for the colour, while the text is compared over the whole row.
    ASSERT_EQ(CellAttr(c, 40, row), c.startAttr & 0x7F) << row;
  }
}

TEST(SaveStack, TwentyFourPushesAboveTheStartScreenThenTheOverflowBox) {
  ToolkitOnMachine m;
  m.console.startAttr = 0x9A;  // found blinking at start: normal video drops the blink
  ASSERT_FALSE(PushScreen(m.toolkit));  // the start screen, level 1
  for (int i = 0; i < 24; ++i) ASSERT_FALSE(PushScreen(m.toolkit)) << i;
  EXPECT_EQ(m.toolkit.saves.depth, 25);
  // Taken after 25 pushes, so that the comparison at the end shows the refused one cost nothing.
  const int64_t heap = m.machine.largestFreeBlock;

  m.keys.Char(13).Char(' ');  // neither closes the box
  const MaybeStop stop = PushScreen(m.toolkit);
  EXPECT_EQ(m.keys.Remaining(), 0u);
  EXPECT_EQ(OverflowMessage(), "Mehr als  25 Bild(er) auf dem Heap. Programm wird abgebrochen!");
  // The message has 62 characters and fills columns 9 to 70, inside a frame from column 7 to 73.
  ExpectFatalEnd(m, stop, OverflowMessage(), 7, 9);
  EXPECT_EQ(m.toolkit.saves.depth, 25);  // the stack is not changed
  EXPECT_EQ(m.machine.largestFreeBlock, heap);
}

TEST(SaveStack, HeapGuardAtExactly4000BytesFreeSucceeds) {
  ToolkitOnMachine m;
  // The guard compares with >=, so a block of exactly this size is enough and leaves 0.
  m.machine.largestFreeBlock = 4000;
  EXPECT_FALSE(PushScreen(m.toolkit));
  EXPECT_EQ(m.toolkit.saves.depth, 1);
  EXPECT_EQ(m.machine.largestFreeBlock, 0);
  // No key was read, so no error box waited for an answer.
  EXPECT_EQ(m.keys.Reads(), 0);
  PopScreen(m.toolkit);
  EXPECT_EQ(m.machine.largestFreeBlock, 4000);
}

TEST(SaveStack, HeapGuardOneByteShortShowsTheHeapMessage) {
  ToolkitOnMachine m;
  ConsoleWrite(m.console, "under the box");
  m.machine.largestFreeBlock = 3999;
  const MaybeStop stop = PushScreen(m.toolkit);
  EXPECT_EQ(kHeapMessage.size(), 70u);
  EXPECT_EQ(kHeapMessage[10], '\x81');  // ü in code page 437
  // 70 characters in columns 5 to 74, inside a frame from column 3 to 77.
  ExpectFatalEnd(m, stop, std::string(kHeapMessage), 3, 5);
  EXPECT_EQ(m.toolkit.saves.depth, 0);
  EXPECT_EQ(m.machine.largestFreeBlock, 3999);
}

TEST(SaveStack, EnsureHeapComparesSigned) {
  ToolkitOnMachine m;
  m.machine.largestFreeBlock = 0;
  EXPECT_FALSE(EnsureHeap(m.toolkit, 0));
  // 0 >= -1 holds when signed; an unsigned comparison would turn -1 into a huge size and end in
  // the box.
  EXPECT_FALSE(EnsureHeap(m.toolkit, -1));
  EXPECT_EQ(m.keys.Reads(), 0);
  const MaybeStop stop = EnsureHeap(m.toolkit, 1);
  ASSERT_TRUE(stop);
  EXPECT_EQ(stop->exitCode, 0);
}

TEST(SaveStack, RealToText) {
  const struct {
    double value;
    uint8_t width, decimals;
    const char* text;
  } cases[] = {
      {25, 3, 0, " 25"},    {25, 0, 0, "25"},        {25, 1, 0, "25"},   {2.5, 0, 0, "3"},
      {-2.5, 0, 0, "-3"},   {0.25, 6, 1, "   0.3"},
      {-0.04, 0, 1, "0.0"}, {0.5, 0, 3, "0.500"},    {-12.375, 8, 2, "  -12.38"},
  };
  // -12.375 with 2 decimals scales to 1237.5 and rounds away from zero to 1238, which gives
  // -12.38, padded to 8 characters. Likewise 0.25 with 1 decimal goes from 2.5 to 3 and gives 0.3.
  for (const auto& c : cases) {
    EXPECT_EQ(RealToText(c.value, c.width, c.decimals), c.text) << c.value;
  }
  // Padded to 200 characters first, then cut to the capacity.
  EXPECT_EQ(RealToText(1, 200, 0).size(), 79u);
}

}  // namespace
}  // namespace welkor
