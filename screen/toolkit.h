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

namespace welkor {

// Which cursor the cursor operations work on (screen_state.h).
enum class CursorVariant { VideoBios, ConsoleType };

// How much of the toolkit a program has. The DOS-tagged programs have all
// of it; the OS/2-tagged programs only the cursor operations, on the
// console's cursor type, and no start-up.
struct ToolkitVariant {
  bool startUp = true;  // StartToolkit sets up the screen
  CursorVariant cursor = CursorVariant::VideoBios;
};
inline constexpr ToolkitVariant kFullToolkit{true, CursorVariant::VideoBios};
inline constexpr ToolkitVariant kCursorOnlyToolkit{false, CursorVariant::ConsoleType};

struct Toolkit {
  explicit Toolkit(Machine& on, ToolkitVariant variant = kFullToolkit) : machine(on), variant(variant) {}

  Machine& machine;
  ToolkitVariant variant;
  ScreenState state;
  SaveStack saves;
  HelpState help;
};

// The toolkit's start-up, before the driver's first statement: colours
// (white on black, screen cleared), the full-screen window, the help-file
// hook (which saves the start screen as level 1 of the save stack), then the
// cursor shape is read and the cursor shown. Nothing without a start-up.
// A Stop comes from the help-file hook's fatal paths.
MaybeStop StartToolkit(Toolkit& toolkit);

}  // namespace welkor
