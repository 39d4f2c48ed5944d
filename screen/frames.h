#pragma once
// Drawing on the current window: runs of one character, framed boxes with
// titles set into their borders, text in a colour of its own, centred text.
// Positions are relative to the current window; everything goes through the
// console's ordinary write, so a run that passes the window's right edge
// continues on the next row, and writing the window's last cell scrolls it.
// Texts are cut to their first 79 characters.

#include <cstdint>
#include <string_view>

namespace welkor {

struct Toolkit;

// An 8-bit code that picks a frame's eight characters: 205 double lines,
// 220 half blocks, 254 small squares, any other code single lines.
using FrameStyle = uint8_t;
inline constexpr FrameStyle kDoubleFrame = 205;
inline constexpr FrameStyle kBlockFrame = 220;
inline constexpr FrameStyle kSquareFrame = 254;
inline constexpr FrameStyle kSingleFrame = 196;

// Colours of the titles in the top and bottom border.
inline constexpr uint8_t kTopTitleColour = 15;
inline constexpr uint8_t kBottomTitleColour = 15;

// `character` `count` times from (column, row) on.
void FillRow(Toolkit& toolkit, uint8_t column, uint8_t row, uint8_t count, uint8_t character);
// `character` once in each of `count` rows from (column, row) down.
void FillColumn(Toolkit& toolkit, uint8_t column, uint8_t row, uint8_t count, uint8_t character);

// A frame with its corners at (left, top) and (right, bottom), in the current
// colours; `clear` first clears the whole window. A title is centred in its
// border, in its title colour, when it is at most right - left - 2
// characters long; otherwise it is left out. The inside is not filled.
void DrawFrame(Toolkit& toolkit, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
               FrameStyle style, bool clear, std::string_view topTitle,
               std::string_view bottomTitle);

// The text at (column, row) in text colour `colour`, after which the text
// colour is the default foreground. A colour equal to the default background,
// or a monochrome adapter, writes in the current colours and changes none.
void WriteColouredAt(Toolkit& toolkit, uint8_t column, uint8_t row, uint8_t colour,
                     std::string_view text);

// The text on `row`, centred between columns `left` and `right`: it starts
// at left + ((right - left) - length) / 2, the half truncated toward zero.
// `inverse` writes it in the inverse colours, `blink` blinking; the colours
// are normal (or not blinking) afterwards.
void WriteCentred(Toolkit& toolkit, uint8_t left, uint8_t right, uint8_t row,
                  std::string_view text, bool inverse, bool blink);

}  // namespace welkor
