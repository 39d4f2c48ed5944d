/*
 * Puts the toolkit's rules on top of the console's cursor, window and colour calls. The cursor
 * functions branch on the toolkit's variant. Window changes in this layer go through SetWindow,
 * which records each accepted rectangle in the toolkit's state, where GetWindowState finds it
 * again. The colour functions start from the two defaults in that state, not from the colours in
 * use.
 */
#include "screen/screen_state.h"

#include <algorithm>

#include "screen/cursor_variants.h"
#include "screen/toolkit.h"

namespace welkor {

void SaveCursorShape(Toolkit& toolkit) {
  // The console's cursor type is read only when the cursor is hidden.
  if (toolkit.variant.cursor == CursorVariant::VideoBios) SaveCursorShapeDos(toolkit);
}

void HideCursor(Toolkit& toolkit) {
  if (toolkit.variant.cursor == CursorVariant::VideoBios) {
    HideCursorDos(toolkit);
  } else {
    HideCursorOs2(toolkit);
  }
}

void ShowCursor(Toolkit& toolkit) {
  if (toolkit.variant.cursor == CursorVariant::VideoBios) {
    ShowCursorDos(toolkit);
  } else {
    ShowCursorOs2(toolkit);
  }
}

bool IsColourAdapter(const Toolkit& toolkit) {
  constexpr uint16_t kInitialVideoMode = 0x30;  // both bits: 80 x 25 monochrome
  // Comparing with the mask instead of 0 makes a single bit count as colour: 0x20 & 0x30 is 0x20,
  // not 0x30.
  return (toolkit.machine.console.equipmentWord & kInitialVideoMode) != kInitialVideoMode;
}

bool InRange(int16_t low, int16_t high, int16_t value) { return low <= value && value <= high; }

void SetWindow(Toolkit& toolkit, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
  // Every uint8_t fits in int16_t, so the edges reach InRange unchanged.
  if (!InRange(1, kScreenColumns, left) || !InRange(1, kScreenRows, top) ||
      !InRange(1, kScreenColumns, right) || !InRange(1, kScreenRows, bottom)) {
    return;
  }
  if (left > right || top > bottom) return;
  SetConsoleWindow(toolkit.machine.console, left, top, right, bottom);
  // Has to follow every accepted change: the console works by its own window, GetWindowState by
  // this copy.
  toolkit.state.window = {left, top, right, bottom};
}

void FullScreenWindow(Toolkit& toolkit) { SetWindow(toolkit, 1, 1, kScreenColumns, kScreenRows); }

// The rectangle comes from the toolkit's record, the cursor from the console.
WindowState GetWindowState(const Toolkit& toolkit) {
  const ConsoleWindow& w = toolkit.state.window;
  const Console& console = toolkit.machine.console;
  return {w.left,
          w.top,
          w.right,
          w.bottom,
          static_cast<uint8_t>(WhereX(console)),
          static_cast<uint8_t>(WhereY(console))};
}

void RestoreWindowState(Toolkit& toolkit, const WindowState& state) {
  SetWindow(toolkit, state.left, state.top, state.right, state.bottom);
  // Must come after SetWindow, which homes the cursor and sets the origin these coordinates count
  // from.
  GotoXY(toolkit.machine.console, state.column, state.row);
}

void RestoreDefaultColours(Toolkit& toolkit) {
  TextColor(toolkit.machine.console, toolkit.state.defaultForeground);
  TextBackground(toolkit.machine.console, toolkit.state.defaultBackground);
}

void InverseColours(Toolkit& toolkit) {
  TextBackground(toolkit.machine.console, toolkit.state.defaultForeground);
  TextColor(toolkit.machine.console, toolkit.state.defaultBackground);
}

void NormalColours(Toolkit& toolkit) {
  TextBackground(toolkit.machine.console, toolkit.state.defaultBackground);
  TextColor(toolkit.machine.console, toolkit.state.defaultForeground);
}

void BlinkOn(Toolkit& toolkit) {
  // Adding 128 sets the blink bit above the colour: 15 becomes 143.
  TextColor(toolkit.machine.console, static_cast<uint8_t>(toolkit.state.defaultForeground + 128));
}

void BlinkOff(Toolkit& toolkit) { TextColor(toolkit.machine.console, toolkit.state.defaultForeground); }

// Gives a view into the caller's text, not a copy, so it is valid only as long as that text.
std::string_view ToolkitText(std::string_view text) {
  return text.substr(0, std::min(text.size(), kToolkitTextCapacity));
}

void WriteTextAt(Toolkit& toolkit, uint8_t column, uint8_t row, std::string_view text) {
  GotoXY(toolkit.machine.console, column, row);
  // When GotoXY has ignored the position, the text goes to wherever the cursor already was.
  ConsoleWrite(toolkit.machine.console, ToolkitText(text));
  RefreshDisplay(toolkit.machine);
}

}  // namespace welkor
