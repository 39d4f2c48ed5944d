#pragma once
// The emulated PC text console: an 80 x 25 screen of cells, each a code page
// 437 character byte followed by an attribute byte (text colour in bits 0-3,
// background in bits 4-6, blink in bit 7), the 4000-byte layout of the PC's
// text screen buffer. On it the console operations behave as the PC's text
// console does: a current window bounds positioning, clearing and scrolling;
// text wraps at the window's right edge and scrolls the window at its
// bottom. The BIOS services the screen toolkit calls on (cursor shape,
// equipment word) are emulated here too.
//
// Coordinates are 1-based. The console is a plain object: tests read it
// directly, and the terminal mirror (terminal/terminal.h) draws it.

#include <array>
#include <cstdint>
#include <string_view>

namespace welkor {

// The screen's size in character cells; every window lies within it.
inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr std::size_t kScreenBufferBytes = kScreenColumns * kScreenRows * 2;  // 4000

using ScreenBuffer = std::array<uint8_t, kScreenBufferBytes>;

struct ConsoleWindow {
  uint8_t left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;  // screen coordinates
};

struct Console {
  // Character and attribute of each cell, row after row from the top left.
  ScreenBuffer buffer;
  ConsoleWindow window;
  int cursorColumn = 1;  // screen coordinates
  int cursorRow = 1;
  uint8_t textAttr = 0x07;   // colours used by the next write or clear
  uint8_t startAttr = 0x07;  // the attribute found under the cursor at start

  // Video BIOS cursor shape. A start line with bit 5 set (20h) switches the
  // cursor off.
  uint8_t cursorStart = 6;
  uint8_t cursorEnd = 7;
  // OS/2 console cursor type: the hidden attribute, independent of the lines.
  bool cursorTypeHidden = false;

  // BIOS equipment word; bits 4 and 5 both set mean a monochrome adapter.
  uint16_t equipmentWord = 0x0020;

  // Counts every change of cells, cursor or cursor shape, so that a mirror
  // can tell cheaply whether anything is new.
  uint64_t revision = 0;
  // Bells written to the console (BEL, 07h): a running count that a mirror
  // compares with the count it last sounded.
  int pendingBells = 0;

  Console();
};

uint8_t CellChar(const Console& console, int column, int row);
uint8_t CellAttr(const Console& console, int column, int row);
bool CursorVisible(const Console& console);

// Moves the cursor to (column, row) of the window; ignored outside it.
void GotoXY(Console& console, int column, int row);
// The cursor's position relative to the window.
int WhereX(const Console& console);
int WhereY(const Console& console);

// Makes the rectangle (screen coordinates) the window and moves the cursor to
// its top-left cell. The caller validates; an impossible rectangle is ignored.
void SetConsoleWindow(Console& console, int left, int top, int right, int bottom);

// Clears the window in the current colours; the cursor goes to its top left.
void ClrScr(Console& console);

// Writes bytes at the cursor. CR, LF, BS and BEL act as control characters;
// every other byte is put on the screen as its glyph. The cursor wraps at the
// window's right edge the moment the last column is written, and the window
// scrolls up when the cursor moves past its bottom row.
void ConsoleWrite(Console& console, std::string_view bytes);
// Writes `text` (if any), then a carriage return and a line feed.
void ConsoleWriteLn(Console& console, std::string_view text = {});

// 0 to 15 are the sixteen colours; 16 or more gives the low four bits,
// blinking.
void TextColor(Console& console, uint8_t colour);
// Only the low three bits are kept.
void TextBackground(Console& console, uint8_t colour);
// The attribute found under the cursor at start, without blink.
void NormVideo(Console& console);

void SetCursorShape(Console& console, uint8_t start, uint8_t end);

}  // namespace welkor
