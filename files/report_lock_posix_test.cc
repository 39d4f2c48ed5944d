#include "files/report_lock.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "files/file_system_posix.h"
#include "files/signal_cleanup.h"
#include "tests/testing/temp_dir.h"

namespace welkor {
namespace {

using testing::EntryNames;
using testing::TempDir;

// The host's file system, raising `signo` at the `moment`-th of its calls
// once armed: while a lock is removed, 0 is the look at the open lock file,
// 1 the look at its name, 2 just before the name goes, 3 just after, 4 the
// close.
class SignalledDuringRemoval : public PosixFileSystem {
 public:
  SignalledDuringRemoval(int signo, int moment) : signo_(signo), moment_(moment) {}
  bool armed = false;

  FileResult<FileStatus> StatOpen(int fd) override {
    Tick();
    return PosixFileSystem::StatOpen(fd);
  }
  FileResult<FileStatus> LinkStatAt(int dirFd, const std::string& name) override {
    Tick();
    return PosixFileSystem::LinkStatAt(dirFd, name);
  }
  FileOutcome UnlinkAt(int dirFd, const std::string& name) override {
    Tick();
    FileOutcome result = PosixFileSystem::UnlinkAt(dirFd, name);
    Tick();
    return result;
  }
  FileOutcome Close(int fd) override {
    Tick();
    return PosixFileSystem::Close(fd);
  }

 private:
  void Tick() {
    if (armed && calls_++ == moment_) raise(signo_);
  }
  int signo_;
  int moment_;
  int calls_ = 0;
};

// Whether a signal's default ends the process (and so the program's handler
// takes it: what is registered goes, then the default).
bool Ends(int signo) {
  switch (signo) {
    case SIGCHLD: case SIGCONT: case SIGURG: case SIGWINCH:  // ignored
    case SIGTSTP: case SIGTTIN: case SIGTTOU:                 // they stop it
      return false;
    default:
      return true;
  }
}

// A signal that comes while a run removes its lock, whatever the signal,
// leaves the directory as the run found it: the process ends (or stops, or
// goes on) only with the lock file gone.
TEST(ReportLock, ASignalDuringItsRemovalLeavesNoLockFile) {
  for (int signo = 1; signo <= SIGRTMAX; ++signo) {
    if (signo == SIGKILL || signo == SIGSTOP || (signo > SIGSYS && signo < SIGRTMIN)) continue;
    for (int moment = 0; moment <= 4; ++moment) {
      SCOPED_TRACE("signal " + std::to_string(signo) + " (" + strsignal(signo) + ") at moment " +
                   std::to_string(moment));
      TempDir temp;
      const pid_t child = fork();
      if (child == 0) {
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        if (Ends(signo)) {
          struct sigaction action {};
          action.sa_handler = [](int s) {
            DiscardUnfinishedReports();
            signal(s, SIG_DFL);
            raise(s);
          };
          sigaction(signo, &action, nullptr);
        }
        SignalledDuringRemoval host(signo, moment);
        FileResult<DirectoryRef> dir = OpenDirectoryAt(host, temp.path().string());
        if (!dir) _exit(2);
        {
          FileResult<DirectoryLock> lock = DirectoryLock::Take(*dir, nullptr, 1000);
          if (!lock) _exit(3);
          host.armed = true;
        }
        _exit(0);
      }
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
      if (WIFSTOPPED(status)) {
        kill(child, SIGCONT);
        ASSERT_EQ(waitpid(child, &status, 0), child);
      }
      if (Ends(signo)) {
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signo) << status;
      } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
      }
      EXPECT_EQ(EntryNames(temp.path()), std::set<std::string>{});
    }
  }
}

}  // namespace
}  // namespace welkor
