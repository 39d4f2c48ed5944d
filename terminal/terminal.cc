#include "terminal/terminal.h"

#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>

#include "pc/screen_text.h"
#include "process/ending_signals_posix.h"
#include "process/streams.h"
#include "terminal/tty_posix.h"

namespace welkor {
namespace {

// The signals that end the process (process/ending_signals_posix.h) are taken
// over: the ending ones always, the other ones only from their default, the
// faults only while nobody else (a sanitizer) has taken them.
// Signals of a live terminal: stop, continue, resize.
constexpr std::array<int, 3> kTerminalSignals = {SIGTSTP, SIGCONT, SIGWINCH};

constexpr int kSignalSlots = 65;

// The session that owns the process's signals and exit, if any.
TerminalSession* volatile g_session = nullptr;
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
  if (TerminalSession* session = g_session) session->Finish();
}

}  // namespace

struct TerminalSignals {
  static void OnEnding(int signo) {
    const int savedErrno = errno;
    if (TerminalSession* session = g_session) session->LeaveFromSignal();
    if (void (*onEnding)() = g_onEndingSignal) onEnding();
    RaiseWithDefault(signo);
    errno = savedErrno;
  }

  static void OnStop(int) {
    const int savedErrno = errno;
    TerminalSession* session = g_session;
    if (session) session->StopFromSignal();
    RaiseWithDefault(SIGTSTP);
    // Continued: ready for the next Ctrl+Z.
    SetDisposition(SIGTSTP, OnStop, SA_RESTART);
    errno = savedErrno;
  }

  static void OnContinue(int) {
    const int savedErrno = errno;
    if (TerminalSession* session = g_session) session->ContinueFromSignal();
    errno = savedErrno;
  }

  static void OnResize(int) {
    TerminalSession* session = g_session;
    if (session && session->live_) session->live_->NoteDisturbed();
  }
};

TerminalSession::TerminalSession(Machine& machine, const TerminalOptions& options)
    : machine_(machine), options_(options) {
  const TerminalFacts facts =
      options.facts ? *options.facts : ReadTerminalFacts(options.inputFd, options.outputFd);
  mode_ = ChooseTerminalMode(facts);

  if (mode_.keyboard && tcgetattr(options.inputFd, &original_) == 0) {
    keyMode_ = KeyReadingMode(original_);
    if (SetTerminalMode(options.inputFd, keyMode_)) keyModeSet_ = 1;
  }
  const int keyFd = keyModeSet_ ? options.inputFd : -1;
  if (mode_.live) {
    live_ = std::make_unique<TerminalDisplay>(options.outputFd, mode_.caps, options.refreshInterval);
  }
  keyboard_ = std::make_unique<TerminalKeyboard>(keyFd, mode_.caps.utf8, options.escapeWait, [this] {
    if (live_) live_->Flush(machine_.console);
  });
  speaker_ = std::make_unique<TerminalSpeaker>(mode_.live ? options.outputFd : -1);

  machine_.display = live_ ? static_cast<Display*>(live_.get()) : &silent_;
  machine_.keyboard = keyboard_.get();
  machine_.speaker = speaker_.get();

  if (options.catchSignals && g_session == nullptr) {
    ownsSignals_ = true;
    g_onEndingSignal = options.onEndingSignal;
    g_session = this;
    InstallSignalHandlers();
    if (!g_exitHookRegistered) {
      g_exitHookRegistered = std::atexit(FinishAtExit) == 0;
    }
  }
}

TerminalSession::~TerminalSession() {
  Finish();
  if (machine_.display == live_.get() || machine_.display == &silent_) machine_.display = nullptr;
  if (machine_.keyboard == keyboard_.get()) machine_.keyboard = nullptr;
  if (machine_.speaker == speaker_.get()) machine_.speaker = nullptr;
}

void TerminalSession::Finish() {
  if (finished_) return;
  // A signal now would find half a finish: it waits until the end, and then
  // takes its default course.
  const sigset_t handled = AllHandledSignals();
  sigset_t previousMask;
  sigprocmask(SIG_BLOCK, &handled, &previousMask);

  if (live_) {
    live_->Finish(machine_.console);
  } else {
    // A reader that has gone (`welkor | head -1`) must not turn the exit
    // code into a death by SIGPIPE.
    struct sigaction ignore {}, previous {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGPIPE, &ignore, &previous);
    WriteAll(options_.outputFd, ScreenText(machine_.console, mode_.textUtf8));
    sigaction(SIGPIPE, &previous, nullptr);
  }
  keyboard_->Close();
  if (keyModeSet_) {
    SetTerminalMode(options_.inputFd, original_);
    keyModeSet_ = 0;
  }
  finished_ = 1;
  if (ownsSignals_) {
    RemoveSignalHandlers();
    g_session = nullptr;
    ownsSignals_ = false;
  }
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

void TerminalSession::InstallSignalHandlers() {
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
  if (live_) {
    take(SIGTSTP, TerminalSignals::OnStop, false, SA_RESTART);
    take(SIGCONT, TerminalSignals::OnContinue, false, SA_RESTART);
    take(SIGWINCH, TerminalSignals::OnResize, false, SA_RESTART);
  }
}

void TerminalSession::RemoveSignalHandlers() {
  for (int signo = 1; signo < kSignalSlots; ++signo) {
    if (!g_installed[signo]) continue;
    sigaction(signo, &g_previous[signo], nullptr);
    g_installed[signo] = false;
  }
}

// The process is about to end by a signal: leave what Finish() would,
// using only what is safe in a signal handler.
void TerminalSession::LeaveFromSignal() {
  if (finished_) return;
  if (live_) {
    live_->leaveText().WriteTo(options_.outputFd);
  } else {
    const std::size_t length = FormatScreenText(machine_.console, g_screenText, mode_.textUtf8);
    WriteAll(options_.outputFd, std::string_view(g_screenText, length));
  }
  if (keyModeSet_) SetTerminalMode(options_.inputFd, original_);
  finished_ = 1;
}

void TerminalSession::StopFromSignal() {
  if (finished_) return;
  if (live_) live_->leaveText().WriteTo(options_.outputFd);
  if (keyModeSet_) SetTerminalMode(options_.inputFd, original_);
}

void TerminalSession::ContinueFromSignal() {
  if (finished_) return;
  if (keyModeSet_ && InForeground(options_.inputFd)) SetTerminalMode(options_.inputFd, keyMode_);
  if (live_) live_->NoteDisturbed();
}

}  // namespace welkor
