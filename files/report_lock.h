#pragma once
// The lock a run holds on the directory its reports go to: a file
// ".welkor.lock" in it, locked (FileSystem::Lock) as long as the run works
// there and removed after, which a second run on the directory waits for.
// The reports of two runs therefore never mix. A file system without locks
// is used without (the lock file comes and goes all the same).

#include <memory>
#include <string>

#include "files/entry_control.h"
#include "files/open_directory.h"

namespace welkor {

// The file whose lock a run holds while it writes reports into a directory.
inline constexpr const char* kReportLockName = ".welkor.lock";
// How long a run waits for another that holds the directory: a run that
// hangs or was stopped must not hold every later one for ever.
inline constexpr int kMostLockWaitMs = 10 * 60 * 1000;

// Whether the entry `lock` may be taken for the lock file of directory
// `dir` by a run that works there as `user`: a regular file, and in a
// directory that others may write (its group, everyone, an ACL; sticky or
// not: entry_control.h), one of the user's or of the directory's owner.
// Anything else is refused at once (never waited for, never removed): no
// one else can hold the directory against its users, or have the run take
// their file.
bool MayBeLock(const FileStatus& lock, const FileStatus& dir, uint32_t user);
// Why the entry `lock` (its host path) of status `status` is not taken for
// the lock file, for a refusal.
std::string LockRefusalText(const std::string& lock, const FileStatus& status);

class DirectoryLock {
 public:
  // Takes the lock of `dir`, working as `worker` there, waiting while
  // another run holds it, for `mostWaitMs` at most: LockHeld then. Refused
  // (EACCES) when the lock file there may not be taken (MayBeLock).
  static FileResult<DirectoryLock> Take(const DirectoryRef& dir, const IdentityRef& worker, int mostWaitMs);
  DirectoryLock(DirectoryLock&&) noexcept;
  DirectoryLock& operator=(DirectoryLock&&) noexcept;
  ~DirectoryLock();  // removes the lock file while still holding it

  struct Held;

 private:
  explicit DirectoryLock(std::unique_ptr<Held> held);
  std::unique_ptr<Held> held_;
};

}  // namespace welkor
