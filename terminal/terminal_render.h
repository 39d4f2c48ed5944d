#pragma once
// Drawing the console on a terminal: pure functions from the console and
// what the terminal is known to show to the bytes that update it.
//
// The sequences come from the terminal's controls (terminal_controls.h):
// cursor addressing, attributes, hiding and showing the cursor, clearing.
// Cells are drawn as glyphs only: no byte of the console ever reaches the
// terminal as a control character.

#include <string>

#include "pc/console.h"
#include "terminal/terminal_controls.h"

namespace welkor {

// What the terminal can do and how large it is. A terminal smaller than
// 80 x 25 shows the top-left part of the console.
struct TerminalCaps {
  TerminalControls controls = Ecma48Controls(ColourMode::Colour16);
  bool utf8 = true;  // false: ASCII stand-ins for the glyphs
  int columns = kScreenColumns;
  int rows = kScreenRows;
};

// What the terminal shows, as far as the mirror knows: the cells it drew,
// the attribute of its last SGR and the terminal cursor. A fresh shadow
// knows nothing, so the first frame paints every cell with explicit colours.
struct MirrorShadow {
  bool known = false;
  ScreenBuffer cells{};
  int sgrAttr = -1;       // -1: unknown
  int cursorColumn = 0;   // 0: unknown (after column 80 was written, too)
  int cursorRow = 0;
  int cursorVisible = -1;  // -1: unknown, 0: hidden, 1: shown
};

// The bytes that bring the terminal from `shadow` to `console`: the cells
// that differ (the cursor moved only where a run of changed cells breaks,
// SGR only where the attribute changes), then the terminal cursor put on the
// console's cursor with its visibility. Updates `shadow`. Nothing when
// nothing changed.
std::string Render(MirrorShadow& shadow, const Console& console, const TerminalCaps& caps);

// The last row (1 to 25) with a non-blank character or a coloured
// background; 0 when none.
int LastUsedRow(const Console& console);

// The last column of `row` with a non-blank character or a coloured
// background; 0 when none.
int LastUsedColumn(const Console& console, int row);

// The rows the coloured text keeps: the rows in use and the cursor's row
// when something stands left of the cursor.
int LastColouredTextRow(const Console& console);

// The row (1 to 26) where the shell's prompt comes after the last frame:
// below everything drawn, and below the console's cursor unless that stands
// in column 1.
int LeaveRow(const Console& console);

// After the last frame: colours reset, the cursor visible at column 1 of the
// row below everything drawn (and below the console's cursor), scrolling the
// terminal when that row is below its bottom. The shell's prompt comes there.
std::string RenderLeave(const Console& console, const TerminalCaps& caps);

// For a terminal too small for the console: the rows in use as coloured
// lines, which the terminal wraps and scrolls as it must, so that nothing is
// cut off. Leaves colours reset and the cursor visible below.
std::string RenderColouredText(const Console& console, const TerminalCaps& caps);

// Makes room for the console at the top of the terminal: what the terminal
// shows moves up into its scrollback, nothing is erased.
std::string RenderEnter(const TerminalCaps& caps);

// Clears the terminal, for a full repaint after a resize or a stop.
std::string RenderClear(const TerminalCaps& caps);

}  // namespace welkor
