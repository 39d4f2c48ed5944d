/*
 * Wraps system calls on descriptors and terminals, and keeps a text ready for a signal handler.
 * Writing, sleeping and setting a mode start again when a signal interrupts them. KeyReadingMode()
 * only computes a mode from a copy; SetTerminalMode() applies it, or puts the original back.
 */
#include "terminal/posix_io.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace welkor {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      // A write may take only part: if 60 of 100 bytes went out, the last 40 go round again.
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // No room now: wait up to a second, then retry the write even if poll() timed out.
      pollfd wait{fd, POLLOUT, 0};
      if (poll(&wait, 1, 1000) < 0 && errno != EINTR) return false;
    } else {
      return false;
    }
  }
  return true;
}

void SleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  // 1500 ms becomes 1 s and 500000000 ns, as nanosleep() refuses a full second in the nanoseconds.
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&left, &left) < 0 && errno == EINTR) {
  }
}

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
  // Puts back the caller's mask instead of unblocking SIGTTOU, which the caller may have blocked
  // itself.
  sigprocmask(SIG_SETMASK, &previous, nullptr);
  return result == 0;
}

termios KeyReadingMode(const termios& original) {
  termios mode = original;
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  mode.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | ISTRIP);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

void SignalSafeText::Set(std::string_view text) {
  const int spare = 1 - current_;
  const std::size_t length = std::min(text.size(), kCapacity);
  std::memcpy(buffers_[spare], text.data(), length);
  lengths_[spare] = static_cast<std::sig_atomic_t>(length);
  // Keeps the compiler from moving the switch ahead of the bytes and length it publishes.
  std::atomic_signal_fence(std::memory_order_release);
  current_ = spare;
}

void SignalSafeText::WriteTo(int fd) const {
  const int at = current_;
  std::atomic_signal_fence(std::memory_order_acquire);
  WriteAll(fd, std::string_view(buffers_[at], static_cast<std::size_t>(lengths_[at])));
}

}  // namespace welkor
