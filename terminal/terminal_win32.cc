// The session on a Windows host, for now without the console: nothing is
// drawn while the program runs, there are no keys (every read gives Esc),
// and the final screen is written as UTF-8 text to standard output at the
// end, as into a file or a pipe on POSIX.
#include <optional>
#include <string>

#include "pc/screen_text.h"
#include "process/streams.h"
#include "terminal/terminal.h"
#include "terminal/terminal_display.h"

namespace welkor {

struct TerminalSession::State {
  Machine& machine;
  TerminalOptions options;
  TerminalMode mode;
  SilentDisplay silent;
  bool finished = false;
};

TerminalSession::TerminalSession(Machine& machine, const TerminalOptions& options)
    : state_(std::make_unique<State>(State{machine, options, {}, {}, false})) {
  machine.display = &state_->silent;
  machine.keyboard = nullptr;
}

TerminalSession::~TerminalSession() {
  Finish();
  if (state_->machine.display == &state_->silent) state_->machine.display = nullptr;
}

void TerminalSession::Finish() {
  State& s = *state_;
  if (s.finished) return;
  s.finished = true;
  WriteAll(s.options.outputFd, ScreenText(s.machine.console, s.mode.textUtf8));
}

const TerminalMode& TerminalSession::mode() const { return state_->mode; }

std::optional<std::string> TerminalSession::SmallTerminalNote() const { return std::nullopt; }

}  // namespace welkor
