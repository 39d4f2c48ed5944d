#pragma once
// The screen toolkit's state, owned for the whole run: default colours, the
// cursor, the current window, the stack of saved screens and the help file.
// The operations are free functions in the sibling headers, all taking the
// Toolkit:
//   screen_state.h  colours, cursor, windows, positioned text
//   frames.h        runs of characters, frames, coloured and centred text
//   keyboard.h      key codes and the key reader
//   beep.h          the beep
//   save_stack.h    saved screens and the heap guard
//   error_box.h     the error box
//   help.h          the help-file hook run at start-up
//   runtime_error.h fatal I/O errors
// Operations that can end the program return MaybeStop (stop.h).

#include "pc/machine.h"
#include "screen/help.h"
#include "screen/save_stack.h"
#include "screen/screen_state.h"
#include "screen/stop.h"
#include "textutil/platform_tag.h"

namespace welkor {

struct Toolkit {
  explicit Toolkit(Machine& on, PlatformTag platform = PlatformTag::Dos)
      : machine(on), tag(platform) {}

  Machine& machine;
  PlatformTag tag;
  ScreenState state;
  SaveStack saves;
  HelpState help;
};

// The toolkit's start-up, before the driver's first statement. DOS-tagged:
// colours (white on black, screen cleared), the full-screen window, the
// help-file hook (which saves the start screen as level 1 of the save stack),
// then the cursor shape is read and the cursor shown. OS/2-tagged: nothing.
// A Stop comes from the help-file hook's fatal paths.
MaybeStop StartToolkit(Toolkit& toolkit);

}  // namespace welkor
