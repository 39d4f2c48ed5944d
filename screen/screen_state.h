#pragma once
// The toolkit's base layer: default colours, the cursor, validated windows and
// text written at a position of the current window. Coordinates are 1-based;
// the screen is always taken as kScreenColumns x kScreenRows (80 x 25).

#include <cstdint>
#include <string_view>

#include "pc/console.h"
#include "textutil/text_capacity.h"

namespace welkor {

struct Toolkit;

// Start and end scan line of the hardware cursor.
struct CursorShape {
  uint8_t start = 0;
  uint8_t end = 0;
};

// A window (screen coordinates) and the cursor relative to it.
struct WindowState {
  uint8_t left = 1, top = 1, right = kScreenColumns, bottom = kScreenRows;
  uint8_t column = 1, row = 1;
};

struct ScreenState {
  uint8_t defaultForeground = 15;
  uint8_t defaultBackground = 0;
  CursorShape savedCursor;
  bool cursorShapeRead = false;  // savedCursor holds a shape read from the console
  bool cursorVisible = true;
  ConsoleWindow window;  // the rectangle last accepted by SetWindow
};

// Cursor. The DOS-tagged programs work on the video BIOS's cursor shape (start
// line 20h switches the cursor off): SaveCursorShape reads it once at
// start-up, ShowCursor sets it back. The OS/2-tagged programs work on the
// console's cursor type: HideCursor reads the lines and sets the hidden
// attribute, ShowCursor sets the lines read then, visible. The toolkit's
// variant picks one.
void SaveCursorShape(Toolkit& toolkit);
void HideCursor(Toolkit& toolkit);
void ShowCursor(Toolkit& toolkit);

// False only for an 80 x 25 monochrome adapter (equipment word bits 4 and 5
// both set); asked anew on every call.
bool IsColourAdapter(const Toolkit& toolkit);

// low <= value <= high.
bool InRange(int16_t low, int16_t high, int16_t value);
// Accepts the rectangle only when every edge lies on the screen (left, top,
// right, bottom tested in that order) and left <= right, top <= bottom; then
// it becomes the console's window with the cursor in its top-left cell.
// Anything else is ignored silently.
void SetWindow(Toolkit& toolkit, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void FullScreenWindow(Toolkit& toolkit);
WindowState GetWindowState(const Toolkit& toolkit);
// SetWindow with the state's window, then the cursor to the state's cell.
void RestoreWindowState(Toolkit& toolkit, const WindowState& state);

// Colours, all from the defaults: text and background (RestoreDefaultColours,
// NormalColours), swapped (InverseColours: with 15 on 0, black on light grey,
// since a background keeps three bits), and the default text colour blinking
// or not (BlinkOn, BlinkOff), the background left alone.
void RestoreDefaultColours(Toolkit& toolkit);
void InverseColours(Toolkit& toolkit);
void NormalColours(Toolkit& toolkit);
void BlinkOn(Toolkit& toolkit);
void BlinkOff(Toolkit& toolkit);

// The first 79 characters (kToolkitTextCapacity): texts given to the toolkit
// are cut to these.
std::string_view ToolkitText(std::string_view text);

// Moves the cursor to (column, row) of the window (ignored outside it) and
// writes the text's first 79 characters there in the current colours.
void WriteTextAt(Toolkit& toolkit, uint8_t column, uint8_t row, std::string_view text);

}  // namespace welkor
