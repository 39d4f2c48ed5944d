#pragma once
// A terminfo entry for the tests that must not depend on this machine's
// terminfo database.

#include "terminal/terminfo_entry.h"

namespace welkor::testing {

// The capabilities the mirror uses, as xterm-256color's entry has them.
TerminfoEntry Xterm256Entry();

}  // namespace welkor::testing
