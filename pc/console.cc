/*
 * Carries out the text console's operations on a plain Console object. The cursor is held in
 * screen coordinates, and GotoXY, WhereX and WhereY translate to and from the window's.
 * ConsoleWrite puts bytes into cells and moves the cursor, going through LineFeed, which scrolls
 * the window when the cursor is on its bottom row. The colour functions only change textAttr,
 * which reaches the cells with the next write, clear or scroll. Changes to cells, cursor or cursor
 * shape raise the revision; colour changes don't.
 */
#include "pc/console.h"

#include <algorithm>
#include <cstring>

namespace welkor {
namespace {

// Two bytes to a cell: (1, 1) is at 0 and (80, 25) at (24 * 80 + 79) * 2 = 3998. Nothing is
// checked here, so callers must pass a position on the screen.
std::size_t CellOffset(int column, int row) {
  return (static_cast<std::size_t>(row - 1) * kScreenColumns + (column - 1)) * 2;
}

void ScrollWindowUp(Console& c) {
  const ConsoleWindow& w = c.window;
  const std::size_t width = static_cast<std::size_t>(w.right - w.left + 1) * 2;
  // Going from the top down, each row is copied up before it is overwritten itself. In a window of
  // one row nothing is copied and the row is just blanked.
  for (int row = w.top; row < w.bottom; ++row) {
    std::memmove(&c.buffer[CellOffset(w.left, row)], &c.buffer[CellOffset(w.left, row + 1)], width);
  }
  for (int column = w.left; column <= w.right; ++column) {
    c.buffer[CellOffset(column, w.bottom)] = ' ';
    c.buffer[CellOffset(column, w.bottom) + 1] = c.textAttr;
  }
}

// The column stays as it is; returning to the left edge is the carriage return's work.
void LineFeed(Console& c) {
  if (c.cursorRow >= c.window.bottom) {
    ScrollWindowUp(c);
    c.cursorRow = c.window.bottom;
  } else {
    ++c.cursorRow;
  }
}

}  // namespace

Console::Console() {
  for (std::size_t i = 0; i < buffer.size(); i += 2) {
    buffer[i] = ' ';
    buffer[i + 1] = 0x07;
  }
}

uint8_t CellChar(const Console& console, int column, int row) {
  return console.buffer[CellOffset(column, row)];
}

uint8_t CellAttr(const Console& console, int column, int row) {
  return console.buffer[CellOffset(column, row) + 1];
}

bool CursorVisible(const Console& console) {
  return (console.cursorStart & 0x20) == 0 && !console.cursorTypeHidden;
}

void GotoXY(Console& console, int column, int row) {
  const ConsoleWindow& w = console.window;
  // In a window from column 10 to 20, column 11 is the last one accepted and lands on screen
  // column 20.
  if (column < 1 || row < 1 || column > w.right - w.left + 1 || row > w.bottom - w.top + 1) return;
  console.cursorColumn = w.left + column - 1;
  console.cursorRow = w.top + row - 1;
  ++console.revision;
}

int WhereX(const Console& console) { return console.cursorColumn - console.window.left + 1; }
int WhereY(const Console& console) { return console.cursorRow - console.window.top + 1; }

void SetConsoleWindow(Console& console, int left, int top, int right, int bottom) {
  // Checked before the casts to eight bits, which would turn 257 into 1.
  if (left < 1 || top < 1 || right > kScreenColumns || bottom > kScreenRows || left > right ||
      top > bottom) {
    return;
  }
  console.window = {static_cast<uint8_t>(left), static_cast<uint8_t>(top),
                    static_cast<uint8_t>(right), static_cast<uint8_t>(bottom)};
  console.cursorColumn = left;
  console.cursorRow = top;
  ++console.revision;
}

void ClrScr(Console& console) {
  const ConsoleWindow& w = console.window;
  for (int row = w.top; row <= w.bottom; ++row) {
    for (int column = w.left; column <= w.right; ++column) {
      console.buffer[CellOffset(column, row)] = ' ';
      console.buffer[CellOffset(column, row) + 1] = console.textAttr;
    }
  }
  console.cursorColumn = w.left;
  console.cursorRow = w.top;
  ++console.revision;
}

void ConsoleWrite(Console& console, std::string_view bytes) {
  for (const char ch : bytes) {
    const auto byte = static_cast<uint8_t>(ch);
    switch (byte) {
      case 0x0D:
        console.cursorColumn = console.window.left;
        break;
      case 0x0A:
        LineFeed(console);
        break;
      case 0x08:
        // Backspace only moves the cursor: it erases nothing and stops at the window's left edge.
        if (console.cursorColumn > console.window.left) --console.cursorColumn;
        break;
      case 0x07:
        ++console.pendingBells;
        break;
      default: {
        const std::size_t at = CellOffset(console.cursorColumn, console.cursorRow);
        console.buffer[at] = byte;
        console.buffer[at + 1] = console.textAttr;
        // Writing the window's bottom right cell therefore scrolls at once, and the character just
        // written ends up one row higher.
        if (++console.cursorColumn > console.window.right) {
          console.cursorColumn = console.window.left;
          LineFeed(console);
        }
      }
    }
  }
  // Raised once for the whole call, even when there were no bytes.
  ++console.revision;
}

void ConsoleWriteLn(Console& console, std::string_view text) {
  ConsoleWrite(console, text);
  ConsoleWrite(console, "\r\n");
}

void TextColor(Console& console, uint8_t colour) {
  // Colour 30 becomes 8Eh: colour 14 with the blink bit.
  if (colour > 15) colour = static_cast<uint8_t>((colour & 0x0F) | 0x80);
  // Blink comes from the new colour and not from the old attribute, so a colour below 16 ends
  // blinking.
  console.textAttr = static_cast<uint8_t>((console.textAttr & 0x70) | (colour & 0x8F));
}

void TextBackground(Console& console, uint8_t colour) {
  // The blink bit is kept: CEh with background 9 becomes 9Eh, since 9 is cut to 1.
  console.textAttr = static_cast<uint8_t>((console.textAttr & 0x8F) | ((colour & 0x07) << 4));
}

void NormVideo(Console& console) { console.textAttr = static_cast<uint8_t>(console.startAttr & 0x7F); }

void SetCursorShape(Console& console, uint8_t start, uint8_t end) {
  console.cursorStart = start;
  console.cursorEnd = end;
  ++console.revision;
}

}  // namespace welkor
