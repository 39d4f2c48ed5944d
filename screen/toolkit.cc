#include "screen/toolkit.h"

namespace welkor {

MaybeStop StartToolkit(Toolkit& toolkit) {
  if (!toolkit.variant.startUp) return std::nullopt;

  // Colours: the window is still the whole screen, so all of it turns white
  // on black and the cursor goes to the top-left cell.
  toolkit.state.defaultForeground = 15;
  toolkit.state.defaultBackground = 0;
  RestoreDefaultColours(toolkit);
  ClrScr(toolkit.machine.console);
  // Windows.
  FullScreenWindow(toolkit);
  // The help-file hook, with the start screen saved as level 1.
  if (MaybeStop stop = InitHelp(toolkit)) return stop;
  // Cursor: the shape found at start, shown.
  SaveCursorShape(toolkit);
  ShowCursor(toolkit);
  RefreshDisplay(toolkit.machine);
  return std::nullopt;
}

}  // namespace welkor
