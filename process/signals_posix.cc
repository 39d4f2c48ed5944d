#include "process/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include "process/ending_signals_posix.h"

namespace welkor {

static_assert(sizeof(sigset_t) <= EndingSignalsHeld::kSavedBytes && alignof(sigset_t) <= 8);

EndingSignalsHeld::EndingSignalsHeld() : saved_{} {
  sigset_t held;
  sigfillset(&held);
  for (const int fault : kFaultSignals) sigdelset(&held, fault);
  sigprocmask(SIG_BLOCK, &held, reinterpret_cast<sigset_t*>(saved_));
}

EndingSignalsHeld::~EndingSignalsHeld() { sigprocmask(SIG_SETMASK, reinterpret_cast<const sigset_t*>(saved_), nullptr); }

namespace {

// A signal held back while it is ignored (nohup, "&" in a script, trap '')
// waits as pending all the same, and is dropped once let through: it ends
// nothing.
bool PendingAndEnding(const sigset_t& pending, int signal) {
  if (sigismember(&pending, signal) != 1) return false;
  struct sigaction current {};
  if (sigaction(signal, nullptr, &current) != 0) return true;
  return (current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_IGN;
}

}  // namespace

bool EndingSignalPending() {
  sigset_t pending;
  if (sigpending(&pending) != 0) return false;
  for (const int signal : kEndingSignals) {
    if (PendingAndEnding(pending, signal)) return true;
  }
  for (const int signal : kOtherEndingSignals) {
    if (PendingAndEnding(pending, signal)) return true;
  }
  for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
    if (PendingAndEnding(pending, signal)) return true;
  }
  return false;
}

void RemoveFileFromSignalHandler(const char* path) { unlink(path); }

void RemoveFileAtFromSignalHandler(int dirFd, const char* name, int heldFd) {
  // The signal may come while the run works as another user (a directory
  // of theirs): the run's own files are removed with its own identity.
  setfsuid(geteuid());
  setfsgid(getegid());
  if (heldFd >= 0) {
    struct stat held {}, named {};
    if (fstat(heldFd, &held) != 0 || fstatat(dirFd, name, &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        held.st_dev != named.st_dev || held.st_ino != named.st_ino) {
      return;
    }
  }
  unlinkat(dirFd, name, 0);
}

}  // namespace welkor
