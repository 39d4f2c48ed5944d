/*
 * Writes one coloured line in a console window and finds the column that centres a text.
 */
#include "screen/write_at.h"

#include <algorithm>
#include <string_view>

namespace welkor {

void WriteAt(Console& console, uint8_t column, uint8_t row, uint8_t colour, const std::string& text) {
  TextColor(console, colour);
  TextBackground(console, 0);
  GotoXY(console, column, row);
  ConsoleWriteLn(console, std::string_view(text).substr(0, kTextCapacity));
}

uint8_t ScreenCentredColumn(std::string_view text) {
  // 43 characters: half is 21, giving column 20; the cap keeps longer texts at 1.
  const auto half = static_cast<int>(std::min<std::size_t>(text.size(), kScreenColumns) / 2);
  return static_cast<uint8_t>(kScreenColumns / 2 - half + 1);
}

}  // namespace welkor
