#pragma once
// The few POSIX calls the host layer makes on descriptors and terminals, in
// one place. All of them may be called from a signal handler.

#include <csignal>
#include <cstddef>
#include <string_view>

struct termios;

namespace welkor {

// Writes every byte, resuming after interruptions and waiting out a
// non-blocking descriptor. False when the descriptor fails.
bool WriteAll(int fd, std::string_view bytes);

// Waits `milliseconds`, resuming after interruptions.
void SleepMilliseconds(int milliseconds);

// The terminal's size; false (and nothing changed) when it cannot tell.
bool TerminalSize(int fd, int* columns, int* rows);

// True when this process's group owns the terminal on `fd`.
bool InForeground(int fd);

// Applies `mode` once output has drained, also from a background process
// (SIGTTOU is held back meanwhile).
bool SetTerminalMode(int fd, const termios& mode);

// The mode for reading single keys: no line editing, no echo, no flow
// control or CR/LF translation; signals from Ctrl+C and output processing
// stay on.
termios KeyReadingMode(const termios& original);

// A short text prepared in normal code for a signal handler to write: Set()
// fills the spare buffer and then switches to it, so a handler that
// interrupts Set() still finds a whole text. Longer texts are cut.
class SignalSafeText {
 public:
  static constexpr std::size_t kCapacity = 96;
  void Set(std::string_view text);
  void WriteTo(int fd) const;

 private:
  char buffers_[2][kCapacity] = {};
  volatile std::sig_atomic_t lengths_[2] = {0, 0};
  volatile std::sig_atomic_t current_ = 0;
};

}  // namespace welkor
