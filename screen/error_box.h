#pragma once
// The error box: a single-line frame, white on red, on rows 23 to 25 of the
// screen, centred on column 40, with ">> Fehler <<" in its top border and the
// message centred in its middle row. It beeps, hides the cursor and waits for
// Esc; no other key closes it.
//
// The box is 17 columns wide for a message under 12 characters, otherwise
// the message's length + 5; a message is cut to its first 74 characters, so
// that the widest box spans columns 1 to 79.

#include <string_view>

#include "screen/stop.h"

namespace welkor {

struct Toolkit;

// Saves the screen on the save stack, shows the box, waits for Esc and puts
// back the screen, the window and the cursor cell; the cursor is shown again
// when it was visible before. The colours are the defaults afterwards, not
// the caller's. A Stop comes from the save (a full stack, a short heap).
MaybeStop ShowError(Toolkit& toolkit, std::string_view message);

// The end of the toolkit's fatal paths (a full save stack, a short heap),
// where the screen cannot be saved: the box is drawn over the screen without
// a save, and once Esc has answered it the console goes back to normal video,
// the window to the full screen, and the screen is cleared. Always Stop{0}.
Stop EndWithErrorBox(Toolkit& toolkit, std::string_view message);

}  // namespace welkor
