#include "files/report_lock.h"

#include <cerrno>
#include <utility>

#include "files/descriptor.h"
#include "files/signal_cleanup.h"
#include "process/process.h"
#include "process/signals.h"

namespace welkor {
namespace {

constexpr const char* kLockFileName = kReportLockName;
constexpr uint32_t kLockFileMode = 0666;  // under the umask
// Lock files found gone after they were locked, before giving up.
constexpr int kMostLockAttempts = 100;
constexpr int kTryEveryMs = 50;

}  // namespace

bool MayBeLock(const FileStatus& lock, const FileStatus& dir, uint32_t user) {
  if (lock.kind != FileKind::Regular) return false;
  return WritersOf(dir) == DirectoryWriters::OwnerOnly || lock.owner == user || lock.owner == dir.owner;
}

struct DirectoryLock::Held {
  DirectoryRef dir;
  IdentityRef worker;
  Descriptor fd;
  int slot = -1;

  ~Held() {
    if (!fd.valid()) return;
    FileSystem& fs = *dir->fs;
    const ActingAs as(fs, worker);
    {
      // The lock file goes while it is still locked (a run that waits for it
      // then finds it gone and makes a new one), with the ending signals
      // held back: one that comes meanwhile ends the process once the file
      // is gone, so that it never stays behind. The handler forgets it only
      // after that (a program's fault, which is not held back, may come
      // before: the handler removes the name only while it is this file).
      const EndingSignalsHeld signalsHeld;
      FileResult<bool> named = StillNamed(fs, dir->fd, kLockFileName, fd);
      if (named && *named) fs.UnlinkAt(dir->fd, kLockFileName);
      ForgetForHandler(slot);
    }
    fd.Close();
  }
};

std::string LockRefusalText(const std::string& lock, const FileStatus& status) {
  const std::string owner = OwnerText(status.owner);
  const std::string refusal = ": refused as the lock of the reports";
  switch (status.kind) {
    case FileKind::Regular:
      return lock + " is a regular file of " + owner + ", neither this run's user nor the directory's owner" + refusal;
    case FileKind::Directory:
      return lock + " is a directory of " + owner + ", not a lock file" + refusal;
    case FileKind::SymbolicLink:
      return lock + " is a symbolic link of " + owner + ", not a lock file" + refusal;
    case FileKind::Other:
      break;
  }
  return lock + " is a special file (a FIFO or a device) of " + owner + ", not a lock file" + refusal;
}

namespace {

// Waits for the lock on `fd` that another run holds, trying again every
// 50 ms, for `mostWaitMs` at most: ETIMEDOUT after that.
int WaitForLock(FileSystem& fs, int fd, int mostWaitMs) {
  for (int waited = 0;; waited += kTryEveryMs) {
    const int locked = fs.Lock(fd, FileSystem::LockKind::Exclusive, false).error().code;
    if (locked != EWOULDBLOCK) return locked;
    if (waited >= mostWaitMs) return ETIMEDOUT;
    SleepMilliseconds(kTryEveryMs);
  }
}

// After the lock on `fd` was had: true when it is the lock file's (then
// `held` keeps it), false when the file was removed meanwhile by the run
// that held it (try again), or the failure (NotRegularFile: the name is no
// regular file). A lock file this run `created` goes again when it cannot
// be used.
FileResult<bool> Keep(DirectoryLock::Held& held, Descriptor fd, bool created) {
  FileSystem& fs = *held.dir->fs;
  const int dirFd = held.dir->fd;
  const FileResult<FileStatus> status = fs.StatOpen(fd);
  FileResult<bool> named = status ? StillNamed(fs, dirFd, kLockFileName, fd)
                                  : FileResult<bool>(FileError{FileErrorKind::IoError, status.error().code});
  if (named && *named && status->kind == FileKind::Regular) {
    // Only while the name is this lock file: after the run removed it, the
    // name may be another run's.
    held.slot = RememberForHandler(fs, dirFd, kLockFileName, fd);
    held.fd = std::move(fd);
    return true;
  }
  fd.Close();
  // Made by this run, and not yet another's.
  if (created && (!named || *named)) fs.UnlinkAt(dirFd, kLockFileName);
  if (!named) return named;
  if (*named) return FileError{FileErrorKind::NotRegularFile, EISDIR};
  return false;
}

}  // namespace

DirectoryLock::DirectoryLock(std::unique_ptr<Held> held) : held_(std::move(held)) {}
DirectoryLock::DirectoryLock(DirectoryLock&&) noexcept = default;
DirectoryLock& DirectoryLock::operator=(DirectoryLock&&) noexcept = default;
DirectoryLock::~DirectoryLock() = default;

FileResult<DirectoryLock> DirectoryLock::Take(const DirectoryRef& dir, const IdentityRef& worker, int mostWaitMs) {
  FileSystem& fs = *dir->fs;
  auto held = std::make_unique<Held>();
  held->dir = dir;
  held->worker = worker;
  const ActingAs as(fs, worker);
  if (!as.ok()) return as.Failure(dir->path);
  const FileResult<FileStatus> dirStatus = fs.StatOpen(dir->fd);
  if (!dirStatus) return dirStatus.error();
  for (int attempt = 0; attempt < kMostLockAttempts; ++attempt) {
    const FileResult<FileStatus> entry = fs.LinkStatAt(dir->fd, kLockFileName);
    if (entry && !MayBeLock(*entry, *dirStatus, UserOf(fs, worker))) {
      return FileError{FileErrorKind::Refused, EACCES, LockRefusalText(JoinPath(fs.Syntax(), dir->path, kLockFileName),
                                                                       *entry)};
    }
    FileResult<int> fd = FileErrorFrom(0);
    Descriptor opened;
    bool created = false;
    int locked = 0;
    {
      // Made and locked at once when no one else holds it, so that a
      // signal cannot leave it behind.
      const EndingSignalsHeld signalsHeld;
      fd = fs.OpenAt(dir->fd, kLockFileName, false);
      if (fd.error().code == ENOENT) {
        fd = fs.CreateExclusiveAt(dir->fd, kLockFileName, kLockFileMode);
        if (fd.error().code == EEXIST) continue;
        created = static_cast<bool>(fd);
      }
      if (!fd) return fd.error();
      opened = Descriptor(fs, *fd);
      locked = fs.Lock(opened, FileSystem::LockKind::Exclusive, false).error().code;
      if (locked == 0 || LocksUnsupported(locked)) {
        FileResult<bool> kept = Keep(*held, std::move(opened), created);
        if (!kept) return kept.error();
        if (*kept) return DirectoryLock(std::move(held));
        continue;
      }
    }
    if (locked == EWOULDBLOCK) locked = WaitForLock(fs, opened, mostWaitMs);
    if (locked == 0 || LocksUnsupported(locked)) {
      const EndingSignalsHeld signalsHeld;
      FileResult<bool> kept = Keep(*held, std::move(opened), false);
      if (!kept) return kept.error();
      if (*kept) return DirectoryLock(std::move(held));
      continue;
    }
    opened.Close();
    if (created) fs.UnlinkAt(dir->fd, kLockFileName);
    if (locked == ETIMEDOUT) {
      return FileError{FileErrorKind::LockHeld, EWOULDBLOCK,
                       JoinPath(fs.Syntax(), dir->path, kLockFileName) +
                           " is held by another run, which has not let go of it in " +
                           std::to_string(kMostLockWaitMs / 60000) + " minutes"};
    }
    return FileErrorFrom(locked);
  }
  return FileErrorFrom(EAGAIN);
}

}  // namespace welkor
