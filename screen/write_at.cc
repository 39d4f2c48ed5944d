/*
 * Chains console calls in a fixed order: colours and position come first, because the write uses
 * whatever is then set.
 */
#include "screen/write_at.h"

#include <string_view>

namespace welkor {

void WriteAt(Console& console, uint8_t column, uint8_t row, uint8_t colour, const CountedString& text) {
  TextColor(console, colour);
  TextBackground(console, 0);
  GotoXY(console, column, row);
  ConsoleWriteLn(console, std::string_view(text).substr(0, kTextCapacity));
}

}  // namespace welkor
