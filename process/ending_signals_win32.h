#pragma once
// Windows has no signals: Ctrl+C, Ctrl+Break and closing the console window
// run the console's control handler on a thread of its own, beside the
// program. What EndingSignalsHeld holds back there is that thread: it calls
// EndFromControlHandler() first, which waits while a section is held (a
// temporary report being created and made known) and keeps every later one
// from starting, so that the process then ends between two of them.

namespace welkor {

// Called by the control handler's thread before it ends the process; the
// sections stay held from then on.
void EndFromControlHandler();

}  // namespace welkor
