/*
 * Turns the console's cells into text and escape sequences for a terminal; the functions return
 * strings and write nothing themselves. Render sends only the cells that differ from the
 * MirrorShadow, its record of what the terminal shows, and updates that record as it goes, so its
 * output must reach the terminal complete and in order. RenderEnter makes room before the drawing
 * and RenderLeave puts the cursor below it afterwards. RenderColouredText instead gives the screen
 * as plain lines, without positioning the cursor.
 */
#include "host/terminal_render.h"

#include <algorithm>

#include "host/cp437.h"
#include "host/screen_text.h"

namespace welkor {
namespace {

// ANSI colour number of each PC colour 0-7 (PC: blue bit 0, red bit 2).
constexpr int kAnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Attribute CEh, for example, splits into background 4, foreground 14 and blink.
int Background(uint8_t attr) { return (attr >> 4) & 0x07; }
int Foreground(uint8_t attr) { return attr & 0x0F; }
bool Blinks(uint8_t attr) { return (attr & 0x80) != 0; }

void AppendNumber(std::string& out, int value) { out += std::to_string(value); }

void AppendMove(std::string& out, int column, int row) {
  // The sequence takes the row before the column, the reverse of the arguments.
  out += "\x1b[";
  AppendNumber(out, row);
  out += ';';
  AppendNumber(out, column);
  out += 'H';
}

void AppendGlyph(std::string& out, uint8_t ch, uint8_t attr, const TerminalCaps& caps) {
  // Without colours, text in the colour of its background would show; the
  // PC shows nothing there.
  if (caps.colours == ColourMode::Monochrome && Foreground(attr) == Background(attr)) ch = ' ';
  if (caps.utf8) {
    out += Cp437Utf8(ch);
  } else {
    out += Cp437Ascii(ch);
  }
}

int VisibleColumns(const TerminalCaps& caps) {
  // A terminal wider than the console gets 80 columns, and a negative width counts as 0.
  return std::clamp(caps.columns, 0, kScreenColumns);
}
int VisibleRows(const TerminalCaps& caps) { return std::clamp(caps.rows, 0, kScreenRows); }

// A blank on a coloured background counts as used, since it can be seen. *lastColumn is left alone
// when the row is empty, so the caller sets it beforehand.
bool RowUsed(const Console& console, int row, int* lastColumn) {
  for (int column = kScreenColumns; column >= 1; --column) {
    if (!IsBlankCharacter(CellChar(console, column, row)) || Background(CellAttr(console, column, row)) != 0) {
      if (lastColumn) *lastColumn = column;
      return true;
    }
  }
  return false;
}

}  // namespace

std::string AttributeSgr(uint8_t attribute, ColourMode colours) {
  const int foreground = Foreground(attribute);
  const int background = Background(attribute);
  // The leading 0 resets everything, so each sequence describes its attribute in full and nothing
  // of the previous one lingers.
  std::string sgr = "\x1b[0";
  switch (colours) {
    case ColourMode::Colour16:
      sgr += ';';
      // Attribute 4Fh has foreground 15, giving 90 + 7 = 97, and background 4, giving 40 + 1 = 41.
      AppendNumber(sgr, (foreground < 8 ? 30 : 90) + kAnsiColour[foreground & 7]);
      sgr += ';';
      AppendNumber(sgr, 40 + kAnsiColour[background]);
      break;
    case ColourMode::Colour8:
      // With eight colours, bold stands for the bright half: foreground 15 becomes 1;37.
      sgr += foreground < 8 ? ";" : ";1;";
      AppendNumber(sgr, 30 + kAnsiColour[foreground & 7]);
      sgr += ';';
      AppendNumber(sgr, 40 + kAnsiColour[background]);
      break;
    case ColourMode::Monochrome:
      // Any background other than black is shown as reverse video.
      if (background != 0) sgr += ";7";
      if (foreground >= 8) sgr += ";1";
      break;
  }
  if (Blinks(attribute)) sgr += ";5";
  sgr += 'm';
  return sgr;
}

std::string Render(MirrorShadow& shadow, const Console& console, const TerminalCaps& caps) {
  std::string out;
  const int columns = VisibleColumns(caps);
  const int rows = VisibleRows(caps);
  for (int row = 1; row <= rows; ++row) {
    for (int column = 1; column <= columns; ++column) {
      const std::size_t at = (static_cast<std::size_t>(row - 1) * kScreenColumns + (column - 1)) * 2;
      const uint8_t ch = console.buffer[at];
      const uint8_t attr = console.buffer[at + 1];
      if (shadow.known && shadow.cells[at] == ch && shadow.cells[at + 1] == attr) continue;
      // Writing a glyph already moves the cursor one column on, so a run of changed cells needs
      // only one move.
      if (shadow.cursorRow != row || shadow.cursorColumn != column) AppendMove(out, column, row);
      if (shadow.sgrAttr != attr) {
        out += AttributeSgr(attr, caps.colours);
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
  shadow.known = true;

  const bool onTerminal = console.cursorColumn <= columns && console.cursorRow <= rows;
  // A cursor outside the part of the screen that fits is hidden rather than shown in a wrong
  // place.
  const int visible = onTerminal && CursorVisible(console) ? 1 : 0;
  if (onTerminal &&
      (shadow.cursorRow != console.cursorRow || shadow.cursorColumn != console.cursorColumn)) {
    AppendMove(out, console.cursorColumn, console.cursorRow);
    shadow.cursorColumn = console.cursorColumn;
    shadow.cursorRow = console.cursorRow;
  }
  if (shadow.cursorVisible != visible) {
    out += visible ? "\x1b[?25h" : "\x1b[?25l";
    shadow.cursorVisible = visible;
  }
  return out;
}

int LastUsedRow(const Console& console) {
  for (int row = kScreenRows; row >= 1; --row) {
    if (RowUsed(console, row, nullptr)) return row;
  }
  return 0;
}

std::string RenderLeave(const Console& console, const TerminalCaps& caps) {
  const int belowCursor = console.cursorColumn == 1 ? console.cursorRow : console.cursorRow + 1;
  // With the last text in row 10 and the cursor at column 5 of row 12, the target is row 13.
  const int target = std::max(LastUsedRow(console) + 1, belowCursor);
  const int rows = std::max(1, VisibleRows(caps));
  std::string out = "\x1b[0m";
  // The target can be row 26, which exists only on a terminal taller than the console. Otherwise
  // the line feed in the last row scrolls a free line into view.
  if (target <= rows || caps.rows > kScreenRows) {
    AppendMove(out, 1, target);
  } else {
    AppendMove(out, 1, rows);
    out += "\r\n";
  }
  out += "\x1b[?25h";
  return out;
}

std::string RenderColouredText(const Console& console, const TerminalCaps& caps) {
  std::string out;
  // No attribute byte equals -1, so the first cell always sends its colours.
  int sgrAttr = -1;
  // Blank rows above the cursor are kept as empty lines. A cursor in column 1 hasn't begun its
  // row, so that row is left out.
  const int lastRow = std::max(LastUsedRow(console), console.cursorColumn == 1 ? console.cursorRow - 1
                                                                              : console.cursorRow);
  for (int row = 1; row <= lastRow; ++row) {
    int lastColumn = 0;
    RowUsed(console, row, &lastColumn);
    for (int column = 1; column <= lastColumn; ++column) {
      const uint8_t attr = CellAttr(console, column, row);
      if (attr != sgrAttr) {
        out += AttributeSgr(attr, caps.colours);
        sgrAttr = attr;
      }
      AppendGlyph(out, CellChar(console, column, row), attr, caps);
    }
    out += "\x1b[0m\r\n";
    // The reset at the line's end dropped the colours, so the next row must send them again.
    sgrAttr = -1;
  }
  out += "\x1b[?25h";
  return out;
}

std::string RenderEnter(const TerminalCaps& caps) {
  std::string out = "\x1b[0m\r";
  // Enough line feeds to push the terminal's earlier contents up out of the way, so that drawing
  // doesn't overwrite them.
  out.append(static_cast<std::size_t>(std::max(caps.rows, kScreenRows)), '\n');
  out += "\x1b[H";
  return out;
}

// The attribute is reset first because some terminals erase with the current background colour.
std::string RenderClear() { return "\x1b[0m\x1b[H\x1b[2J"; }

}  // namespace welkor
