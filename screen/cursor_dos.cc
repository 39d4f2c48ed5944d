// The cursor through the video BIOS: the shape of the active page's cursor is
// read (mode, then cursor of that page) and set; a start line with bit 5 set
// switches the cursor off.
#include "screen/cursor_variants.h"
#include "screen/toolkit.h"

namespace welkor {
namespace {

constexpr uint8_t kHiddenStartLine = 0x20;

}  // namespace

void SaveCursorShapeDos(Toolkit& toolkit) {
  // The emulated BIOS keeps one display page; its cursor is the console's.
  const Console& console = toolkit.machine.console;
  toolkit.state.savedCursor = {console.cursorStart, console.cursorEnd};
  toolkit.state.cursorShapeRead = true;
}

void HideCursorDos(Toolkit& toolkit) {
  // Only the error box of the start-up's help-file hook can hide the cursor
  // before the start-up has read its shape; read it then, so that showing
  // it again gives back the shape the program found.
  if (!toolkit.state.cursorShapeRead) SaveCursorShapeDos(toolkit);
  SetCursorShape(toolkit.machine.console, kHiddenStartLine, 0);
  toolkit.state.cursorVisible = false;
}

void ShowCursorDos(Toolkit& toolkit) {
  const CursorShape& shape = toolkit.state.savedCursor;
  SetCursorShape(toolkit.machine.console, shape.start, shape.end);
  toolkit.state.cursorVisible = true;
}

}  // namespace welkor
