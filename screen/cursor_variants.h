#pragma once
// The two variants of the cursor operations, side by side; the public ones
// in screen_state.h pick one by the toolkit's variant.

namespace welkor {

struct Toolkit;

// Video BIOS cursor shape (DOS-tagged programs).
void SaveCursorShapeDos(Toolkit& toolkit);
void HideCursorDos(Toolkit& toolkit);
void ShowCursorDos(Toolkit& toolkit);

// Console cursor type (OS/2-tagged programs).
void HideCursorOs2(Toolkit& toolkit);
void ShowCursorOs2(Toolkit& toolkit);

}  // namespace welkor
