/*
 * Turns the console's cells into lines of text. The last row with content is found first, then
 * each row down to it is trimmed on the right and copied glyph by glyph. ScreenText wraps the
 * formatter with a buffer of the largest size and then cuts it to the length used.
 */
#include "pc/screen_text.h"

#include <cstring>

#include "pc/cp437.h"

namespace welkor {

int LastNonBlankRow(const Console& console) {
  for (int row = kScreenRows; row >= 1; --row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      if (!IsBlankCharacter(CellChar(console, column, row))) return row;
    }
  }
  return 0;
}

std::size_t FormatScreenText(const Console& console, char* out, bool utf8) {
  std::size_t length = 0;
  const int lastRow = LastNonBlankRow(console);
  for (int row = 1; row <= lastRow; ++row) {
    // On a blank row this falls to 0, so the row gives only its LF.
    int lastColumn = kScreenColumns;
    while (lastColumn >= 1 && IsBlankCharacter(CellChar(console, lastColumn, row))) --lastColumn;
    for (int column = 1; column <= lastColumn; ++column) {
      const uint8_t ch = CellChar(console, column, row);
      if (!utf8) {
        out[length++] = Cp437Ascii(ch);
        continue;
      }
      const std::string_view glyph = Cp437Utf8(ch);
      std::memcpy(out + length, glyph.data(), glyph.size());
      length += glyph.size();
    }
    out[length++] = '\n';
  }
  return length;
}

std::string ScreenText(const Console& console, bool utf8) {
  std::string text(kScreenTextMaxBytes, '\0');
  text.resize(FormatScreenText(console, text.data(), utf8));
  return text;
}

}  // namespace welkor
