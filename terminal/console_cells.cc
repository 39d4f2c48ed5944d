/*
 * Turns PC screen cells into console glyphs and attributes, and finds the columns of each row to
 * rewrite by comparing two buffers. The comparison works on the raw character and attribute bytes,
 * before any conversion.
 */
#include "terminal/console_cells.h"

#include <algorithm>

#include "pc/cp437.h"

namespace welkor {

ConsoleCell CellFor(uint8_t ch, uint8_t attr, bool monochrome) {
  uint16_t shown = attr & 0x7F;
  if (monochrome) {
    const int foreground = attr & 0x0F;
    const int background = (attr >> 4) & 0x07;
    // Tested before the colours are reduced: 0x11 becomes 0x70, black on grey, which would make
    // the hidden text readable.
    if (foreground == background) ch = ' ';
    shown = background != 0 ? 0x70 : foreground >= 8 ? 0x0F : 0x07;
  }
  return {static_cast<char16_t>(Cp437ToUnicode(ch)), shown};
}

std::vector<CellSpan> ChangedSpans(const ScreenBuffer* shown, const Console& console, int columns, int rows) {
  std::vector<CellSpan> spans;
  columns = std::clamp(columns, 0, kScreenColumns);
  rows = std::clamp(rows, 0, kScreenRows);
  for (int row = 1; row <= rows; ++row) {
    const std::size_t start = static_cast<std::size_t>(row - 1) * kScreenColumns * 2;
    const auto differs = [&](int column) {
      const std::size_t at = start + static_cast<std::size_t>(column - 1) * 2;
      return shown == nullptr || (*shown)[at] != console.buffer[at] || (*shown)[at + 1] != console.buffer[at + 1];
    };
    int first = 1;
    while (first <= columns && !differs(first)) ++first;
    if (first > columns) continue;
    // This needs no lower bound: column `first` is known to differ and stops it.
    int last = columns;
    while (!differs(last)) --last;
    spans.push_back({row, first, last});
  }
  return spans;
}

}  // namespace welkor
