/*
 * Asks the kernel about a terminal descriptor and switches its modes, keeping no state between
 * calls. KeyReadingMode only builds a changed copy; SetTerminalMode applies it.
 */
#include "terminal/tty_posix.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace welkor {

bool TerminalSize(int fd, int* columns, int* rows) {
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) < 0) return false;
  *columns = size.ws_col;
  *rows = size.ws_row;
  return true;
}

bool InForeground(int fd) {
  const pid_t owner = tcgetpgrp(fd);
  return owner >= 0 && owner == getpgrp();
}

bool SetTerminalMode(int fd, const termios& mode) {
  sigset_t ttou, previous;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &previous);
  int result;
  do {
    result = tcsetattr(fd, TCSADRAIN, &mode);
  } while (result < 0 && errno == EINTR);
  // Puts back the mask as found, so SIGTTOU stays blocked if the caller had blocked it.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result == 0;
}

termios KeyReadingMode(const termios& original) {
  termios mode = original;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  // A read waits for one byte, without a timeout.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

}  // namespace welkor
