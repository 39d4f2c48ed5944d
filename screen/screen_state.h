#pragma once
// Default colours, the cursor and validated windows.

#include <cstdint>

#include "host/console.h"
#include "textutil/counted_string.h"

namespace welkor {

struct Toolkit;

struct CursorShape {
  uint8_t start = 0;
  uint8_t end = 0;
};

struct WindowState {
  uint8_t left = 1, top = 1, right = 80, bottom = 25;  // screen coordinates
  uint8_t column = 1, row = 1;                          // cursor, relative to the window
};

struct ScreenState {
  uint8_t defaultForeground = 15;
  uint8_t defaultBackground = 0;
  CursorShape savedCursor;
  bool cursorVisible = true;
  ConsoleWindow window;
};

void SaveCursorShape(Toolkit& toolkit);
void HideCursor(Toolkit& toolkit);  // the OS/2-tagged variant reads the shape first
void ShowCursor(Toolkit& toolkit);
bool IsColourAdapter(const Toolkit& toolkit);

bool InRange(int16_t low, int16_t high, int16_t value);
void SetWindow(Toolkit& toolkit, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void FullScreenWindow(Toolkit& toolkit);
WindowState GetWindowState(const Toolkit& toolkit);
void RestoreWindowState(Toolkit& toolkit, const WindowState& state);

void RestoreDefaultColours(Toolkit& toolkit);
void InverseColours(Toolkit& toolkit);
void NormalColours(Toolkit& toolkit);
void BlinkOn(Toolkit& toolkit);
void BlinkOff(Toolkit& toolkit);

// Writes at most the first 79 characters at (column, row) of the window.
void WriteTextAt(Toolkit& toolkit, uint8_t column, uint8_t row, const CountedString& text);

}  // namespace welkor
