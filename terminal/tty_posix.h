#pragma once
// The terminal modes of a POSIX terminal (termios), for the session on a
// POSIX host. Both may be called from a signal handler.

#include <termios.h>

#include "terminal/tty.h"

namespace welkor {

// Applies `mode` once output has drained, also from a background process
// (SIGTTOU is held back meanwhile).
bool SetTerminalMode(int fd, const termios& mode);

// The mode for reading single keys: no line editing, no echo, no flow
// control or CR/LF translation; signals from Ctrl+C and output processing
// stay on.
termios KeyReadingMode(const termios& original);

}  // namespace welkor
