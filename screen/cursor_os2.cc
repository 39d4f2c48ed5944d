// The cursor through the console's cursor type: its start and end lines and a
// hidden attribute that leaves the lines alone.
#include "screen/cursor_variants.h"
#include "screen/toolkit.h"

namespace welkor {

void HideCursorOs2(Toolkit& toolkit) {
  Console& console = toolkit.machine.console;
  toolkit.state.savedCursor = {console.cursorStart, console.cursorEnd};
  toolkit.state.cursorShapeRead = true;
  console.cursorTypeHidden = true;
  ++console.revision;
  toolkit.state.cursorVisible = false;
}

void ShowCursorOs2(Toolkit& toolkit) {
  Console& console = toolkit.machine.console;
  // Before any HideCursor nothing has been read: the lines stay as they are.
  if (toolkit.state.cursorShapeRead) {
    SetCursorShape(console, toolkit.state.savedCursor.start, toolkit.state.savedCursor.end);
  }
  console.cursorTypeHidden = false;
  ++console.revision;
  toolkit.state.cursorVisible = true;
}

}  // namespace welkor
