#pragma once
// The console drawn cell by cell on a Windows console: each cell as the
// console's character and attribute word, and the runs of cells that differ
// from what it shows. Pure functions, so that they are tested on every host.
//
// The console's attribute word has the PC attribute byte's layout in its low
// byte (text colour in bits 0-3, background in bits 4-6), except bit 7,
// which is a bright background there and blink on the PC; the console cannot
// blink, so blinking cells show steady.

#include <cstdint>
#include <vector>

#include "pc/console.h"

namespace welkor {

struct ConsoleCell {
  char16_t glyph = u' ';
  uint16_t attributes = 0x07;
};

// The cell that shows `ch` in `attr`. Monochrome (NO_COLOR): a background
// shows as black on grey, bright text on black as white, text in the colour
// of its background as nothing.
ConsoleCell CellFor(uint8_t ch, uint8_t attr, bool monochrome);

// The cells of one row from column `first` to `last` (1-based) that are to
// be written again.
struct CellSpan {
  int row = 0;
  int first = 0;
  int last = 0;
  friend bool operator==(const CellSpan&, const CellSpan&) = default;
};

// What a console that shows `shown` (nothing known: nullptr) needs to show
// `console`, within its top-left `columns` x `rows`: per row, the span from
// the first to the last cell that differs.
std::vector<CellSpan> ChangedSpans(const ScreenBuffer* shown, const Console& console, int columns, int rows);

}  // namespace welkor
