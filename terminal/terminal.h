#pragma once
// This host's terminal as the emulated PC's screen, keyboard and speaker,
// for the whole run of a program. main() starts it first and finishes it
// last:
//
//   Machine machine;
//   TerminalSession terminal(machine);  // sets machine.display, .keyboard, .speaker
//   const int exitCode = ...the program...(machine);
//   terminal.Finish();                  // final screen; terminal as found
//   return exitCode;
//
// With a terminal on standard output whose terminfo entry can address the
// cursor, the console is mirrored on it as it changes, and keys are read
// from standard input when that is a terminal we own. Otherwise (a file, a
// pipe, TERM=dumb, an unknown TERM) nothing is written until the end, then
// the final screen as plain text, and every key read gives Esc.
//
// Finish() also runs from the destructor, from exit(), and on every signal
// whose default ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE,
// SIGALRM, SIGUSR1, SIGXCPU, the real-time ones, ..., and crashes), which
// also call the options' onEndingSignal; then the signal takes its default
// course. SIGXFSZ is ignored, so a file size limit makes
// writes fail instead. Ctrl+Z leaves the terminal as found; continuing sets
// key reading again and repaints.

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "pc/machine.h"
#include "terminal/terminal_mode.h"

namespace welkor {

struct TerminalOptions {
  int inputFd = 0;
  int outputFd = 1;
  std::chrono::milliseconds refreshInterval{33};  // least time between two drawings
  std::chrono::milliseconds escapeWait{100};      // silence after ESC that makes it Esc
  // Take over the process's signals and exit. Only one session can; tests
  // that run sessions side by side turn it off.
  bool catchSignals = true;
  // Called from the handler of a signal that ends the process, before the
  // signal takes its default course (main: remove unfinished reports). It
  // must be safe in a signal handler.
  void (*onEndingSignal)() = nullptr;
  // Tests: use these instead of asking the host.
  const TerminalFacts* facts = nullptr;
};

class TerminalSession {
 public:
  explicit TerminalSession(Machine& machine, const TerminalOptions& options = {});
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // The final screen (last frame, or the text), then the terminal as it was
  // found: its mode, colours reset, cursor visible below the output. Only the
  // first call does anything.
  void Finish();

  const TerminalMode& mode() const;

  // After Finish(): when the live screen did not fit the terminal (which
  // then got the screen as lines of text), a line for standard error that
  // says so, without the program's name; nothing otherwise.
  std::optional<std::string> SmallTerminalNote() const;

  // What the session holds of this host's terminal (its modes, devices and
  // signal handling), defined by the host's sibling (terminal_posix.cc,
  // terminal_win32.cc).
  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace welkor
