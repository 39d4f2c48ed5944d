/*
 * Draws runs, frames and positioned text on the current window through the console's cursor and
 * ordinary write. DrawFrame turns a style code into eight characters, sets the corners, lays the
 * edges with FillRow and FillColumn, and finally writes the titles over the edges through
 * WriteColouredAt. The console's cursor and text attribute are shared state that these functions
 * move and change, so the order of the calls shows in the result.
 */
#include "screen/frames.h"

#include <string>

#include "pc/box_glyphs.h"
#include "screen/toolkit.h"

namespace welkor {
namespace {

// Top and bottom, and left and right, are kept apart because the block style uses a different half
// block on each side.
struct FrameCharacters {
  uint8_t topLeft, topRight, bottomLeft, bottomRight;
  uint8_t topEdge, bottomEdge, leftEdge, rightEdge;
};

// The cast is needed for glyphs above 0x7F, which are negative where char is signed, and because
// the braces in LinesOf accept no narrowing from char.
constexpr uint8_t Byte(char glyph) { return static_cast<uint8_t>(glyph); }

constexpr FrameCharacters LinesOf(const BoxGlyphs& g) {
  return {Byte(g.topLeft),    Byte(g.topRight),   Byte(g.bottomLeft), Byte(g.bottomRight),
          Byte(g.horizontal), Byte(g.horizontal), Byte(g.vertical),   Byte(g.vertical)};
}

// Code page 437 characters.
FrameCharacters CharactersOf(FrameStyle style) {
  switch (style) {
    case kDoubleFrame:
      return LinesOf(kDoubleLines);
    case kBlockFrame:
      return {0xDC, 0xDC, 0xDF, 0xDF, 0xDC, 0xDF, 0xDD, 0xDE};  // ▄ ▄ ▀ ▀ ▄ ▀ ▌ ▐
    case kSquareFrame:
      return {0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE, 0xFE};  // ■
    default:
      return LinesOf(kSingleLines);
  }
}

// Leaves the display refresh to the caller, so that a column or a whole set of corners does not
// refresh after each character.
void WriteCharAt(Toolkit& toolkit, uint8_t column, uint8_t row, uint8_t character) {
  GotoXY(toolkit.machine.console, column, row);
  const char byte = static_cast<char>(character);
  ConsoleWrite(toolkit.machine.console, std::string_view(&byte, 1));
}

void WriteTitle(Toolkit& toolkit, uint8_t left, uint8_t right, uint8_t row, uint8_t colour,
                std::string_view title) {
  const int length = static_cast<int>(title.size());
  // The inside is right - left - 1 wide, so a title that fits leaves at least one edge character.
  // Between 1 and 10 the limit is 7. An empty title returns here too, leaving cursor and colours
  // alone.
  if (length == 0 || length > right - left - 2) return;
  // The halves are truncated separately, unlike in WriteCentred: between 31 and 49 a title of 13
  // starts at 31 + 9 - 6 = 34, where WriteCentred gives 33.
  const int column = left + (right - left) / 2 - length / 2;
  WriteColouredAt(toolkit, static_cast<uint8_t>(column), row, colour, title);
}

}  // namespace

void FillRow(Toolkit& toolkit, uint8_t column, uint8_t row, uint8_t count, uint8_t character) {
  GotoXY(toolkit.machine.console, column, row);
  ConsoleWrite(toolkit.machine.console, std::string(count, static_cast<char>(character)));
  RefreshDisplay(toolkit.machine);
}

void FillColumn(Toolkit& toolkit, uint8_t column, uint8_t row, uint8_t count, uint8_t character) {
  for (uint8_t i = 0; i < count; ++i) {
    WriteCharAt(toolkit, column, static_cast<uint8_t>(row + i), character);
  }
  RefreshDisplay(toolkit.machine);
}

void DrawFrame(Toolkit& toolkit, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom,
               FrameStyle style, bool clear, std::string_view topTitle,
               std::string_view bottomTitle) {
  topTitle = ToolkitText(topTitle);
  bottomTitle = ToolkitText(bottomTitle);
  const FrameCharacters c = CharactersOf(style);
  if (clear) ClrScr(toolkit.machine.console);

  // The bottom right corner comes last of the four. If it lands on the window's last cell the
  // window scrolls, and the edges below are then drawn at unscrolled positions.
  WriteCharAt(toolkit, left, top, c.topLeft);
  WriteCharAt(toolkit, left, bottom, c.bottomLeft);
  WriteCharAt(toolkit, right, top, c.topRight);
  WriteCharAt(toolkit, right, bottom, c.bottomRight);

  // Counts and rows are 8-bit, as the coordinates are.
  const auto across = static_cast<uint8_t>(right - left - 1);
  // Borders next to each other give a count of 0 and no edge. right must exceed left and bottom
  // must exceed top, since a difference of 0 would wrap the count to 255.
  const auto down = static_cast<uint8_t>(bottom - top - 1);
  FillRow(toolkit, static_cast<uint8_t>(left + 1), top, across, c.topEdge);
  FillRow(toolkit, static_cast<uint8_t>(left + 1), bottom, across, c.bottomEdge);
  FillColumn(toolkit, left, static_cast<uint8_t>(top + 1), down, c.leftEdge);
  FillColumn(toolkit, right, static_cast<uint8_t>(top + 1), down, c.rightEdge);

  // The titles must follow the edges, which would otherwise overwrite them.
  WriteTitle(toolkit, left, right, top, kTopTitleColour, topTitle);
  WriteTitle(toolkit, left, right, bottom, kBottomTitleColour, bottomTitle);
  RefreshDisplay(toolkit.machine);
}

void WriteColouredAt(Toolkit& toolkit, uint8_t column, uint8_t row, uint8_t colour,
                     std::string_view text) {
  if (colour == toolkit.state.defaultBackground || !IsColourAdapter(toolkit)) {
    WriteTextAt(toolkit, column, row, text);
    return;
  }
  TextColor(toolkit.machine.console, colour);
  WriteTextAt(toolkit, column, row, text);
  TextColor(toolkit.machine.console, toolkit.state.defaultForeground);
}

void WriteCentred(Toolkit& toolkit, uint8_t left, uint8_t right, uint8_t row,
                  std::string_view text, bool inverse, bool blink) {
  text = ToolkitText(text);
  // (right - left) / 2 - length / 2 with fractions, truncated toward zero:
  // integer division of the difference truncates the same way.
  const int offset = (right - left - static_cast<int>(text.size())) / 2;
  // A text wider than the span gets a negative offset and starts left of `left`: 15 characters
  // between 10 and 20 start at 10 - 2 = 8.
  const auto column = static_cast<uint8_t>(left + offset);
  if (inverse) InverseColours(toolkit);
  if (blink) BlinkOn(toolkit);
  WriteTextAt(toolkit, column, row, text);
  if (inverse) NormalColours(toolkit);
  if (blink) BlinkOff(toolkit);
}

}  // namespace welkor
