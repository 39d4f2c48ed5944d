// The session on a POSIX host: the console mirrored with terminfo's
// sequences, keys read in a termios mode of our own, and the signals that
// end, stop or continue the process or resize the terminal taken over.
#include "terminal/terminal.h"

#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>

#include "pc/screen_text.h"
#include "process/ending_signals_posix.h"
#include "process/streams.h"
#include "terminal/lent_devices.h"
#include "terminal/terminal_display.h"
#include "terminal/terminal_keyboard.h"
#include "terminal/terminal_speaker.h"
#include "terminal/tty_posix.h"

namespace welkor {

struct TerminalSession::State {
  State(Machine& machine, const TerminalOptions& options) : machine(machine), options(options) {}

  void Finish();
  void LeaveFromSignal();
  void StopFromSignal();
  void ContinueFromSignal();
  void InstallSignalHandlers();
  void RemoveSignalHandlers();

  Machine& machine;
  TerminalOptions options;
  TerminalMode mode;
  std::unique_ptr<TerminalDisplay> live;
  SilentDisplay silent;
  std::unique_ptr<TerminalKeyboard> keyboard;
  std::unique_ptr<TerminalSpeaker> speaker;
  termios original{};
  termios keyMode{};
  volatile std::sig_atomic_t keyModeSet = 0;
  volatile std::sig_atomic_t finished = 0;
  bool ownsSignals = false;
};

namespace {

// The signals that end the process (process/ending_signals_posix.h) are taken
// over: the ending ones always, the other ones only from their default, the
// faults only while nobody else (a sanitizer) has taken them.
// Signals of a live terminal: stop, continue, resize.
constexpr std::array<int, 3> kTerminalSignals = {SIGTSTP, SIGCONT, SIGWINCH};

constexpr int kSignalSlots = 65;

// The session that owns the process's signals and exit, if any.
TerminalSession::State* volatile g_session = nullptr;
// What the owning session's options ask for on an ending signal.
void (*volatile g_onEndingSignal)() = nullptr;
struct sigaction g_previous[kSignalSlots];
bool g_installed[kSignalSlots] = {};
bool g_exitHookRegistered = false;
// The screen as text, formatted in a signal handler.
char g_screenText[kScreenTextMaxBytes];

sigset_t AllHandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int s : kEndingSignals) sigaddset(&set, s);
  for (const int s : kOtherEndingSignals) sigaddset(&set, s);
  // Not SIGPIPE: the screen text written at the finish may raise it while it
  // is ignored, and a held-back one would be delivered afterwards.
  sigdelset(&set, SIGPIPE);
  for (int s = SIGRTMIN; s <= SIGRTMAX; ++s) sigaddset(&set, s);
  for (const int s : kTerminalSignals) sigaddset(&set, s);
  return set;
}

// A handler runs with every handled signal held back.
void SetDisposition(int signo, void (*handler)(int), int flags) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_flags = flags;
  action.sa_mask = AllHandledSignals();
  sigaction(signo, &action, nullptr);
}

void RaiseWithDefault(int signo) {
  signal(signo, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signo);
  sigprocmask(SIG_UNBLOCK, &only, nullptr);
  raise(signo);
}

void FinishAtExit() {
  if (TerminalSession::State* session = g_session) session->Finish();
}

struct TerminalSignals {
  static void OnEnding(int signo) {
    const int savedErrno = errno;
    if (TerminalSession::State* session = g_session) session->LeaveFromSignal();
    if (void (*onEnding)() = g_onEndingSignal) onEnding();
    RaiseWithDefault(signo);
    errno = savedErrno;
  }

  static void OnStop(int) {
    const int savedErrno = errno;
    TerminalSession::State* session = g_session;
    if (session) session->StopFromSignal();
    RaiseWithDefault(SIGTSTP);
    // Continued: ready for the next Ctrl+Z.
    SetDisposition(SIGTSTP, OnStop, SA_RESTART);
    errno = savedErrno;
  }

  static void OnContinue(int) {
    const int savedErrno = errno;
    if (TerminalSession::State* session = g_session) session->ContinueFromSignal();
    errno = savedErrno;
  }

  static void OnResize(int) {
    TerminalSession::State* session = g_session;
    if (session && session->live) session->live->NoteDisturbed();
  }
};

}  // namespace

TerminalSession::TerminalSession(Machine& machine, const TerminalOptions& options)
    : state_(std::make_unique<State>(machine, options)) {
  State& s = *state_;
  const TerminalFacts facts =
      options.facts ? *options.facts : ReadTerminalFacts(options.inputFd, options.outputFd);
  s.mode = ChooseTerminalMode(facts);

  if (s.mode.keyboard && tcgetattr(options.inputFd, &s.original) == 0) {
    s.keyMode = KeyReadingMode(s.original);
    if (SetTerminalMode(options.inputFd, s.keyMode)) s.keyModeSet = 1;
  }
  const int keyFd = s.keyModeSet ? options.inputFd : -1;
  if (s.mode.live) {
    s.live = std::make_unique<TerminalDisplay>(options.outputFd, s.mode.caps, options.refreshInterval);
  }
  s.keyboard = std::make_unique<TerminalKeyboard>(keyFd, s.mode.caps.utf8, options.escapeWait, [&s] {
    if (s.live) s.live->Flush(s.machine.console);
  });
  s.speaker = std::make_unique<TerminalSpeaker>(s.mode.live ? options.outputFd : -1);

  machine.display = s.live ? static_cast<Display*>(s.live.get()) : &s.silent;
  machine.keyboard = s.keyboard.get();
  machine.speaker = s.speaker.get();

  if (options.catchSignals && g_session == nullptr) {
    s.ownsSignals = true;
    g_onEndingSignal = options.onEndingSignal;
    g_session = &s;
    s.InstallSignalHandlers();
    if (!g_exitHookRegistered) {
      g_exitHookRegistered = std::atexit(FinishAtExit) == 0;
    }
  }
}

TerminalSession::~TerminalSession() {
  Finish();
  const State& s = *state_;
  TakeBackDevices(s.machine, {s.live.get(), &s.silent}, s.keyboard.get(), s.speaker.get());
}

void TerminalSession::Finish() { state_->Finish(); }

const TerminalMode& TerminalSession::mode() const { return state_->mode; }

std::optional<std::string> TerminalSession::SmallTerminalNote() const {
  const State& s = *state_;
  if (!s.finished || !s.live || s.live->Fits()) return std::nullopt;
  return SmallTerminalText(s.live->caps().columns, s.live->caps().rows);
}

void TerminalSession::State::Finish() {
  if (finished) return;
  // A signal now would find half a finish: it waits until the end, and then
  // takes its default course.
  const sigset_t handled = AllHandledSignals();
  sigset_t previousMask;
  sigprocmask(SIG_BLOCK, &handled, &previousMask);

  if (live) {
    live->Finish(machine.console);
  } else {
    // A reader that has gone (`welkor | head -1`) must not turn the exit
    // code into a death by SIGPIPE.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    WriteAll(options.outputFd, ScreenText(machine.console, mode.textUtf8));
    sigaction(SIGPIPE, &previous, nullptr);
  }
  keyboard->Close();
  if (keyModeSet) {
    SetTerminalMode(options.inputFd, original);
    keyModeSet = 0;
  }
  finished = 1;
  if (ownsSignals) {
    RemoveSignalHandlers();
    g_session = nullptr;
    ownsSignals = false;
  }
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

void TerminalSession::State::InstallSignalHandlers() {
  const auto take = [](int signo, void (*handler)(int), bool onlyFromDefault, int flags) {
    struct sigaction previous {};
    if (sigaction(signo, nullptr, &previous) != 0) return;
    if (previous.sa_handler == SIG_IGN && !(previous.sa_flags & SA_SIGINFO)) return;
    if (onlyFromDefault && (previous.sa_handler != SIG_DFL || (previous.sa_flags & SA_SIGINFO))) return;
    g_previous[signo] = previous;
    g_installed[signo] = true;
    SetDisposition(signo, handler, flags);
  };
  for (const int s : kEndingSignals) take(s, TerminalSignals::OnEnding, false, 0);
  for (const int s : kOtherEndingSignals) take(s, TerminalSignals::OnEnding, true, 0);
  for (int s = SIGRTMIN; s <= SIGRTMAX && s < kSignalSlots; ++s) take(s, TerminalSignals::OnEnding, true, 0);
  for (const int s : kFaultSignals) take(s, TerminalSignals::OnEnding, true, 0);
  // A file size limit makes writes fail (EFBIG) instead of ending the run
  // with a report half written.
  take(SIGXFSZ, SIG_IGN, true, 0);
  if (live) {
    take(SIGTSTP, TerminalSignals::OnStop, false, SA_RESTART);
    take(SIGCONT, TerminalSignals::OnContinue, false, SA_RESTART);
    take(SIGWINCH, TerminalSignals::OnResize, false, SA_RESTART);
  }
}

void TerminalSession::State::RemoveSignalHandlers() {
  for (int signo = 1; signo < kSignalSlots; ++signo) {
    if (!g_installed[signo]) continue;
    sigaction(signo, &g_previous[signo], nullptr);
    g_installed[signo] = false;
  }
}

// The process is about to end by a signal: leave what Finish() would,
// using only what is safe in a signal handler.
void TerminalSession::State::LeaveFromSignal() {
  if (finished) return;
  if (live) {
    live->leaveText().WriteTo(options.outputFd);
  } else {
    const std::size_t length = FormatScreenText(machine.console, g_screenText, mode.textUtf8);
    WriteAll(options.outputFd, std::string_view(g_screenText, length));
  }
  if (keyModeSet) SetTerminalMode(options.inputFd, original);
  finished = 1;
}

void TerminalSession::State::StopFromSignal() {
  if (finished) return;
  if (live) live->leaveText().WriteTo(options.outputFd);
  if (keyModeSet) SetTerminalMode(options.inputFd, original);
}

void TerminalSession::State::ContinueFromSignal() {
  if (finished) return;
  if (keyModeSet && InForeground(options.inputFd)) SetTerminalMode(options.inputFd, keyMode);
  if (live) live->NoteDisturbed();
}

}  // namespace welkor
