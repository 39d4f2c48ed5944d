/*
 * Turns the console's cells into strings of terminal sequences; sending them is left to the
 * caller. Render gives only the difference from a MirrorShadow and updates that shadow as it goes,
 * so its result has to be sent whole and in order, or shadow and terminal drift apart. The other
 * functions keep no state: they make room for the picture, clear it, leave the cursor below it, or
 * give the screen as coloured lines that need no cursor addressing.
 */
#include "terminal/terminal_render.h"

#include <algorithm>

#include "pc/cp437.h"
#include "pc/screen_text.h"

namespace welkor {
namespace {

// Bit 7 is left out, as it is no part of the background colour: 0x9E has background 1 and
// foreground 14.
int Background(uint8_t attr) { return (attr >> 4) & 0x07; }
int Foreground(uint8_t attr) { return attr & 0x0F; }

void AppendGlyph(std::string& out, uint8_t ch, uint8_t attr, const TerminalCaps& caps) {
  // Without colours, text in the colour of its background would show; the
  // PC shows nothing there.
  if (caps.controls.colours == ColourMode::Monochrome && Foreground(attr) == Background(attr)) ch = ' ';
  if (caps.utf8) {
    out += Cp437Utf8(ch);
  } else {
    out += Cp437Ascii(ch);
  }
}

// A larger terminal shows the console in its top left corner; a size of 0 or less draws nothing.
int VisibleColumns(const TerminalCaps& caps) {
  return std::clamp(caps.columns, 0, kScreenColumns);
}
int VisibleRows(const TerminalCaps& caps) { return std::clamp(caps.rows, 0, kScreenRows); }

}  // namespace

std::string Render(MirrorShadow& shadow, const Console& console, const TerminalCaps& caps) {
  std::string out;
  const int columns = VisibleColumns(caps);
  const int rows = VisibleRows(caps);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      // A cell is two bytes, character then attribute: row 2, column 3 is at (1 * 80 + 2) * 2 =
      // 164.
      const std::size_t at = (static_cast<std::size_t>(row - 1) * kScreenColumns + (column - 1)) * 2;
      const uint8_t ch = console.buffer[at];
      const uint8_t attr = console.buffer[at + 1];
      if (shadow.known && shadow.cells[at] == ch && shadow.cells[at + 1] == attr) continue;
      // Writing a glyph moves the cursor on by itself, so a run of changed cells costs one move
      // only.
      if (shadow.cursorRow != row || shadow.cursorColumn != column) {
        AppendMove(out, caps.controls, column, row);
      }
      if (shadow.sgrAttr != attr) {
        out += caps.controls.attributes[attr];
        shadow.sgrAttr = attr;
      }
      AppendGlyph(out, ch, attr, caps);
      shadow.cells[at] = ch;
      shadow.cells[at + 1] = attr;
      // After the last column the terminal's cursor waits to wrap; where it
      // stands then differs between terminals.
      shadow.cursorRow = column == columns ? 0 : row;
      shadow.cursorColumn = column == columns ? 0 : column + 1;
    }
  }
  // Only visible cells were stored. If the caps grow, the shadow must be made unknown again, or
  // the newly visible cells are compared with stale values.
  shadow.known = true;

  // A cursor outside the visible part is hidden and not moved, as there is no place to put it.
  const bool onTerminal = console.cursorColumn <= columns && console.cursorRow <= rows;
  const int visible = onTerminal && CursorVisible(console) ? 1 : 0;
  if (onTerminal &&
      (shadow.cursorRow != console.cursorRow || shadow.cursorColumn != console.cursorColumn)) {
    AppendMove(out, caps.controls, console.cursorColumn, console.cursorRow);
    shadow.cursorColumn = console.cursorColumn;
    shadow.cursorRow = console.cursorRow;
  }
  if (shadow.cursorVisible != visible) {
    out += visible ? caps.controls.showCursor : caps.controls.hideCursor;
    shadow.cursorVisible = visible;
  }
  return out;
}

// A blank on a coloured background counts as used because it can be seen; 0 means an empty row.
int LastUsedColumn(const Console& console, int row) {
  for (int column = kScreenColumns; column >= 1; --column) {
    if (!IsBlankCharacter(CellChar(console, column, row)) || Background(CellAttr(console, column, row)) != 0) {
      return column;
    }
  }
  return 0;
}

int LastUsedRow(const Console& console) {
  for (int row = kScreenRows; row >= 1; --row) {
    if (LastUsedColumn(console, row) > 0) return row;
  }
  return 0;
}

// A cursor in column 1 has not begun its row, so that row is left out; empty rows above the cursor
// are kept.
int LastColouredTextRow(const Console& console) {
  return std::max(LastUsedRow(console), console.cursorColumn == 1 ? console.cursorRow - 1 : console.cursorRow);
}

// With row 25 in use this gives 26, one more than the console has.
int LeaveRow(const Console& console) {
  const int belowCursor = console.cursorColumn == 1 ? console.cursorRow : console.cursorRow + 1;
  return std::max(LastUsedRow(console) + 1, belowCursor);
}

std::string RenderLeave(const Console& console, const TerminalCaps& caps) {
  const int target = LeaveRow(console);
  const int rows = std::max(1, VisibleRows(caps));
  std::string out = caps.controls.reset;
  // `rows` is clamped to 25, so caps.rows tells whether row 26 exists. With 50 rows the cursor
  // simply moves there; with 25 it goes to the last row and the line feed scrolls up a free one.
  if (target <= rows || caps.rows > kScreenRows) {
    AppendMove(out, caps.controls, 1, target);
  } else {
    AppendMove(out, caps.controls, 1, rows);
    out += "\r\n";
  }
  out += caps.controls.showCursor;
  return out;
}

std::string RenderColouredText(const Console& console, const TerminalCaps& caps) {
  std::string out;
  int sgrAttr = -1;
  const int lastRow = LastColouredTextRow(console);
  for (int row = 1; row <= lastRow; ++row) {
    const int lastColumn = LastUsedColumn(console, row);
    for (int column = 1; column <= lastColumn; ++column) {
      const uint8_t attr = CellAttr(console, column, row);
      if (attr != sgrAttr) {
        out += caps.controls.attributes[attr];
        sgrAttr = attr;
      }
      AppendGlyph(out, CellChar(console, column, row), attr, caps);
    }
    // Reset before the line end, or a terminal that scrolls may fill the new line with the last
    // background. The -1 then makes the next row set its attribute again.
    out += caps.controls.reset;
    out += "\r\n";
    sgrAttr = -1;
  }
  out += caps.controls.showCursor;
  return out;
}

std::string RenderEnter(const TerminalCaps& caps) {
  std::string out = caps.controls.reset + "\r";
  // As many line feeds as the terminal has rows push the cursor's row and those above it off the
  // top instead of erasing them. On 50 rows with the cursor in row 10, 40 reach the bottom and the
  // other 10 scroll rows 1 to 10 away.
  out.append(static_cast<std::size_t>(std::max(caps.rows, kScreenRows)), '\n');
  out += caps.controls.home;
  return out;
}

// The reset comes first because many terminals clear with the current background colour.
std::string RenderClear(const TerminalCaps& caps) { return caps.controls.reset + caps.controls.clear; }

}  // namespace welkor
