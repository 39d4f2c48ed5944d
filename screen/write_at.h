#pragma once
// One coloured line at a position of the console's current window.

#include <cstdint>
#include <string_view>

#include "pc/console.h"
#include "textutil/text_capacity.h"

namespace welkor {

// Sets the text colour to `colour` (16 or more: low four bits, blinking) on
// background 0, moves to (column, row) of the window (a position outside it
// leaves the cursor where it is), writes the text (at most 255 characters,
// wrapping at the window's edge) and ends the line. The colours stay set.
void WriteAt(Console& console, uint8_t column, uint8_t row, uint8_t colour, const std::string& text);

// The column at which `text` starts when it is centred on the screen's
// width, an odd blank going to the left: 20 for a text of 43 characters, 19
// for one of 44. A text as wide as the screen or wider starts in column 1.
uint8_t ScreenCentredColumn(std::string_view text);

}  // namespace welkor
