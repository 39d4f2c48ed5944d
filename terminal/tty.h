#pragma once
// What the session asks about the terminal on a descriptor, defined per host
// platform (tty_posix.cc, tty_win32.cc). Both may be called from a signal handler.

namespace welkor {

// The terminal's size; false (and nothing changed) when it cannot tell.
bool TerminalSize(int fd, int* columns, int* rows);

// True when this process's group owns the terminal on `fd`.
bool InForeground(int fd);

}  // namespace welkor
