#pragma once
// The screen toolkit's state, owned for the whole run: default colours, the
// cursor, the current window, the stack of saved screens and the help file.
// Operations are free functions in the sibling headers; all of them take the
// Toolkit.

#include <cstdint>
#include <optional>

#include "host/machine.h"
#include "screen/help.h"
#include "screen/save_stack.h"
#include "screen/screen_state.h"
#include "textutil/platform_tag.h"

namespace welkor {

// The program must end now with this exit code (a full save stack, a short
// heap, a fatal I/O error). Returned, never thrown; callers pass it up to
// main().
struct Stop {
  int exitCode = 0;
};
using MaybeStop = std::optional<Stop>;

struct Toolkit {
  Machine& machine;
  PlatformTag tag;
  ScreenState state;
  SaveStack saves;
  HelpState help;
};

// The toolkit's start-up, before the driver's first statement. DOS-tagged:
// colours, window, help-file hook, cursor. OS/2-tagged: nothing.
MaybeStop StartToolkit(Toolkit& toolkit);

}  // namespace welkor
