#include "files/report_file.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "process/process.h"
#include "process/signals.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

constexpr std::size_t kReportBufferSize = 64 * 1024;
// Symbolic links followed from a report's name to the file it replaces.
constexpr int kMostLinks = 40;
// The permission bits a new report takes over from the one it replaces.
constexpr uint32_t kTakenOverMode = 0777;
constexpr uint32_t kNewReportMode = 0666;  // under the umask
constexpr uint32_t kPrivateMode = 0600;    // until the replaced report's bits are set
constexpr const char* kLockFileName = kReportLockName;
// Fresh names tried for a temporary file (a random tag is taken only by
// chance) and lock files found gone after they were locked.
constexpr int kMostNameAttempts = 16;
constexpr int kMostLockAttempts = 100;
constexpr int kTagDigits = 16;

// ---------------------------------------------------------------------------
// What a signal handler removes: the temporary files of the reports being
// written and the lock files this process holds, each as a directory
// descriptor and a name. A name is published before its slot is marked in
// use.
struct HandlerSlot {
  int dirFd;
  char name[320];
  volatile std::sig_atomic_t inUse;
};
HandlerSlot g_slots[8];

int RememberForHandler(FileSystem& fs, int dirFd, const std::string& name) {
  if (!fs.OnHost() || name.size() >= sizeof g_slots[0].name) return -1;
  for (int slot = 0; slot < static_cast<int>(std::size(g_slots)); ++slot) {
    if (g_slots[slot].inUse) continue;
    g_slots[slot].dirFd = dirFd;
    std::memcpy(g_slots[slot].name, name.c_str(), name.size() + 1);
    g_slots[slot].inUse = 1;
    return slot;
  }
  return -1;
}

void ForgetForHandler(int& slot) {
  if (slot >= 0) g_slots[slot].inUse = 0;
  slot = -1;
}

// ---------------------------------------------------------------------------

// A failure that says the file system has no locks (or not for a file open
// this way): the run goes on without that lock.
bool LocksUnsupported(int error) {
  return error == ENOLCK || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EINVAL ||
         error == EBADF;
}

// A failure that says the file system cannot keep an owner, a group or
// permission bits, or not the ones asked for.
bool CannotKeep(int error) {
  return error == EPERM || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP || error == EINVAL;
}

// A file system without hard links.
bool LinksUnsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOTSUP || error == ENOSYS || error == EMLINK ||
         error == EXDEV;
}

int RemoveAt(FileSystem& fs, int dirFd, const std::string& name) {
  int error = UnlinkAtRetrying(fs, dirFd, name);
  if (error != 0 && error != ENOENT) error = UnlinkAtRetrying(fs, dirFd, name);  // a passing fault
  return error;
}

int RenameAtRetrying(FileSystem& fs, int fromDir, const std::string& from, int toDir, const std::string& to) {
  return RetryInterrupted([&] { return fs.RenameAt(fromDir, from, toDir, to); });
}

int LockRetrying(FileSystem& fs, int fd, FileSystem::LockKind kind, bool wait) {
  return RetryInterrupted([&] { return fs.Lock(fd, kind, wait); });
}

// Whether `name` in `dirFd` still names the open file `fd`: 1 yes, 0 no
// (removed or replaced), else minus an errno value. A "no" or a failure is
// looked at twice, so that a passing fault does not count as one.
int StillNamed(FileSystem& fs, int dirFd, const std::string& name, int fd) {
  int answer = 0;
  for (int look = 0; look < 2; ++look) {
    const IoResult<FileStatus> held = StatOpenRetrying(fs, fd);
    const IoResult<FileStatus> named = LinkStatAtRetrying(fs, dirFd, name);
    if (held.ok() && named.ok() && SameFile(held.value, named.value)) return 1;
    answer = !held.ok() ? -held.error : (named.ok() || named.error == ENOENT) ? 0 : -named.error;
  }
  return answer;
}

std::string TemporaryName(std::string_view baseName) {
  static constexpr char kHex[] = "0123456789abcdef";
  uint64_t tag = RandomTag();
  std::string digits(kTagDigits, '0');
  for (int i = kTagDigits - 1; i >= 0; --i, tag >>= 4) digits[static_cast<std::size_t>(i)] = kHex[tag & 15];
  return "." + std::string(baseName) + "." + digits;
}

// A directory opened once, closed with the last of its users.
struct OpenDirectory {
  FileSystem* fs = nullptr;
  int fd = -1;
  std::string path;  // its host path when opened, for links relative to it

  OpenDirectory() = default;
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  ~OpenDirectory() {
    if (fd >= 0) fs->Close(fd);
  }
};
using DirectoryRef = std::shared_ptr<OpenDirectory>;

FileResult<DirectoryRef> OpenDirectoryAt(FileSystem& fs, const std::string& path) {
  const IoResult<int> fd = RetryInterrupted([&] { return fs.OpenDirectory(path); });
  if (!fd.ok()) return FileErrorFrom(fd.error);
  auto dir = std::make_shared<OpenDirectory>();
  dir->fs = &fs;
  dir->fd = fd.value;
  dir->path = path;
  return dir;
}

// What the report's name leads to: the directory and name to replace, and
// the status of the file there when there is one.
struct Target {
  DirectoryRef dir;
  std::string name;
  std::optional<FileStatus> replaced;
};

// A symbolic link is followed only when it belongs to the user running the
// program or to the owner of the directory it is in, and in a directory that
// others may write nothing of a stranger's is used: nobody else can lead the
// report onto a file of their choosing, or have it adopted as theirs.
FileResult<Target> ResolveTarget(FileSystem& fs, const DirectoryRef& reportDir, const std::string& entryName) {
  DirectoryRef dir = reportDir;
  std::string name = entryName;
  for (int links = 0;; ++links) {
    const IoResult<FileStatus> status = LinkStatAtRetrying(fs, dir->fd, name);
    if (status.error == ENOENT || status.error == ENOTDIR) {
      // Gone meanwhile, or a link that leads nowhere: the name itself is
      // replaced.
      return Target{reportDir, entryName, std::nullopt};
    }
    if (!status.ok()) return FileErrorFrom(status.error);
    const IoResult<FileStatus> dirStatus = RetryInterrupted([&] { return fs.StatOpen(dir->fd); });
    if (!dirStatus.ok()) return FileErrorFrom(dirStatus.error);
    const uint32_t user = fs.UserId();
    if (PutThereByAStranger(status.value, dirStatus.value, user)) return FileError{FileErrorKind::Refused, EACCES};
    if (status.value.kind == FileKind::SymbolicLink) {
      if (links == kMostLinks) return FileError{FileErrorKind::Refused, ELOOP};
      if (status.value.owner != user && status.value.owner != dirStatus.value.owner) {
        return FileError{FileErrorKind::Refused, EACCES};
      }
      const IoResult<std::string> link = RetryInterrupted([&] { return fs.ReadLinkAt(dir->fd, name); });
      if (!link.ok()) return FileErrorFrom(link.error);
      if (link.value.empty()) return FileError{FileErrorKind::NotFound, ENOENT};
      const std::string path = PathFrom(fs.Syntax(), dir->path, link.value);
      const std::string next(BaseNameOf(fs.Syntax(), path));
      if (next.empty() || next == "." || next == "..") return FileError{FileErrorKind::NotRegularFile, EISDIR};
      if (DirectoryOf(fs.Syntax(), path) != dir->path) {
        FileResult<DirectoryRef> opened = OpenDirectoryAt(fs, DirectoryOf(fs.Syntax(), path));
        if (!opened) {
          if (opened.error().code == ENOENT || opened.error().code == ENOTDIR) {
            return Target{reportDir, entryName, std::nullopt};
          }
          return opened.error();
        }
        dir = *opened;
      }
      name = next;
      continue;
    }
    if (status.value.kind != FileKind::Regular) return FileError{FileErrorKind::NotRegularFile, EISDIR};
    if ((status.value.mode & kOwnerWrite) == 0) return FileError{FileErrorKind::Refused, EACCES};
    return Target{dir, name, status.value};
  }
}

// Removes the file `name` in `dir` when it is a regular file that no open
// file holds a lock on; the lock taken meanwhile keeps anyone else from
// starting to use it.
void RemoveIfAbandoned(FileSystem& fs, int dirFd, const std::string& name) {
  const IoResult<FileStatus> entry = LinkStatAtRetrying(fs, dirFd, name);
  if (!entry.ok() || entry.value.kind != FileKind::Regular) return;
  IoResult<int> fd = RetryInterrupted([&] { return fs.OpenAt(dirFd, name, true); });
  if (!fd.ok()) fd = RetryInterrupted([&] { return fs.OpenAt(dirFd, name, false); });
  if (!fd.ok()) return;
  const IoResult<FileStatus> opened = StatOpenRetrying(fs, fd.value);
  if (opened.ok() && SameFile(opened.value, entry.value) &&
      LockRetrying(fs, fd.value, FileSystem::LockKind::Exclusive, false) == 0) {
    RemoveAt(fs, dirFd, name);
  }
  fs.Close(fd.value);
}

// Removes what ended runs left of report `baseName` in `dir`.
void RemoveLeftovers(FileSystem& fs, const OpenDirectory& dir, const std::string& baseName) {
  const IoResult<std::vector<std::string>> names = ListRetrying(fs, dir.path);
  if (!names.ok()) return;  // nothing to tidy that can be seen
  const int self = ProcessId();
  for (const std::string& name : names.value) {
    int pid = 0;
    if (!IsTemporaryReportName(name, baseName, &pid)) continue;
    // Earlier versions named their files by process and took no lock.
    if (pid != 0 && (pid == self || fs.ProcessExists(pid))) continue;
    RemoveIfAbandoned(fs, dir.fd, name);
  }
}

// Gives the new file `fd` the owner, group and permission bits of the file
// it replaces, as far as the process may and the file system can: an owner
// or group that may not be set stays the process's own, and what the file
// system cannot keep is as it gives.
int TakeOver(FileSystem& fs, int fd, const FileStatus& replaced) {
  const uint32_t keep = FileSystem::kKeepId;
  int error = 0;
  if (replaced.owner != fs.UserId()) {
    error = RetryInterrupted([&] { return fs.ChangeOwner(fd, replaced.owner, replaced.group); });
  }
  if (replaced.owner == fs.UserId() || error == EPERM) {
    error = RetryInterrupted([&] { return fs.ChangeOwner(fd, keep, replaced.group); });
  }
  if (error != 0 && !CannotKeep(error)) return error;
  error = RetryInterrupted([&] { return fs.ChangeMode(fd, replaced.mode & kTakenOverMode); });
  return CannotKeep(error) ? 0 : error;
}

}  // namespace

bool IsTemporaryReportName(std::string_view name, std::string_view reportName, int* pid) {
  *pid = 0;
  if (name.size() < reportName.size() + 3 || name[0] != '.') return false;
  if (UpperCopy(name.substr(1, reportName.size())) != UpperCopy(reportName)) return false;
  std::string_view rest = name.substr(1 + reportName.size());
  if (rest[0] != '.') return false;
  rest.remove_prefix(1);
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  if (rest.size() == kTagDigits) {
    for (char c : rest) {
      if (!isDigit(c) && !(c >= 'a' && c <= 'f')) return false;
    }
    return true;
  }
  // process id + "-" + digits
  long long number = 0;
  std::size_t digits = 0;
  while (digits < rest.size() && isDigit(rest[digits]) && digits < 9) {
    number = number * 10 + (rest[digits] - '0');
    ++digits;
  }
  if (digits == 0 || number == 0 || digits >= rest.size() || rest[digits] != '-') return false;
  const std::string_view tag = rest.substr(digits + 1);
  if (tag.empty()) return false;
  for (char c : tag) {
    if (!isDigit(c)) return false;
  }
  *pid = static_cast<int>(number);
  return true;
}

// ---------------------------------------------------------------------------

struct ReportDirectory::Impl {
  NameCache* names = nullptr;
  FileSystem* fs = nullptr;
  DirectoryRef dir;
  int lockFd = -1;
  int lockSlot = -1;

  ~Impl() {
    if (lockFd < 0) return;
    {
      // Once it is removed, the name may be another run's lock file.
      const EndingSignalsHeld signalsHeld;
      ForgetForHandler(lockSlot);
    }
    // The lock file goes while it is still locked: a run that waits for it
    // then finds it gone and makes a new one.
    if (StillNamed(*fs, dir->fd, kLockFileName, lockFd) == 1) RemoveAt(*fs, dir->fd, kLockFileName);
    fs->Close(lockFd);
  }

  // Waits for the lock on `fd` that another run holds, trying again every
  // 50 ms, for `mostWaitMs` at most: ETIMEDOUT after that.
  int WaitForLock(int fd, int mostWaitMs) {
    constexpr int kTryEveryMs = 50;
    for (int waited = 0;; waited += kTryEveryMs) {
      const int locked = LockRetrying(*fs, fd, FileSystem::LockKind::Exclusive, false);
      if (locked != EWOULDBLOCK) return locked;
      if (waited >= mostWaitMs) return ETIMEDOUT;
      SleepMilliseconds(kTryEveryMs);
    }
  }

  // Takes the directory's lock, waiting for another run for `mostWaitMs` at
  // most. A file system without locks is used without (the lock file comes
  // and goes all the same).
  int Lock(int mostWaitMs) {
    for (int attempt = 0; attempt < kMostLockAttempts; ++attempt) {
      IoResult<int> fd = IoFailure<int>(0);
      bool created = false;
      int locked = 0;
      {
        // Made and locked at once when no one else holds it, so that a
        // signal cannot leave it behind.
        const EndingSignalsHeld signalsHeld;
        fd = RetryInterrupted([&] { return fs->OpenAt(dir->fd, kLockFileName, false); });
        if (fd.error == ENOENT) {
          fd = RetryInterrupted([&] { return fs->CreateExclusiveAt(dir->fd, kLockFileName, kNewReportMode); });
          if (fd.error == EEXIST) continue;
          created = fd.ok();
        }
        if (!fd.ok()) return fd.error;
        locked = LockRetrying(*fs, fd.value, FileSystem::LockKind::Exclusive, false);
        if (locked == 0 || LocksUnsupported(locked)) {
          const int held = Held(fd.value, created);
          if (held == 1) continue;
          return -held;
        }
      }
      if (locked == EWOULDBLOCK) locked = WaitForLock(fd.value, mostWaitMs);
      if (locked == 0 || LocksUnsupported(locked)) {
        const EndingSignalsHeld signalsHeld;
        const int held = Held(fd.value, false);
        if (held == 1) continue;
        return -held;
      }
      fs->Close(fd.value);
      if (created) RemoveAt(*fs, dir->fd, kLockFileName);
      return locked;
    }
    return EAGAIN;
  }

  // After the lock on `fd` was had: 0 when it is the lock file's (then it is
  // kept), 1 when the file was removed meanwhile by the run that held it
  // (try again), else minus an errno value. A lock file this run `created`
  // goes again when it cannot be used.
  int Held(int fd, bool created) {
    const IoResult<FileStatus> held = StatOpenRetrying(*fs, fd);
    const int named = held.ok() ? StillNamed(*fs, dir->fd, kLockFileName, fd) : -held.error;
    if (named == 1 && held.value.kind == FileKind::Regular) {
      lockFd = fd;
      lockSlot = RememberForHandler(*fs, dir->fd, kLockFileName);
      return 0;
    }
    fs->Close(fd);
    if (created && named != 0) RemoveAt(*fs, dir->fd, kLockFileName);  // made by this run, not yet another's
    if (named < 0) return named;
    if (named == 1) return -EISDIR;  // not a regular file
    return 1;
  }
};

ReportDirectory::ReportDirectory(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
ReportDirectory::ReportDirectory(ReportDirectory&&) noexcept = default;
ReportDirectory& ReportDirectory::operator=(ReportDirectory&&) noexcept = default;
ReportDirectory::~ReportDirectory() = default;

FileResult<ReportDirectory> ReportDirectory::Open(NameCache& names, std::string_view dosPath, int mostWaitMs) {
  FileResult<FoundFile> found = names.Find(dosPath);
  if (!found) return found.error();
  FileSystem& fs = names.fileSystem();
  FileResult<DirectoryRef> dir = OpenDirectoryAt(fs, found->dir);
  if (!dir) return dir.error();
  auto impl = std::make_shared<Impl>();
  impl->names = &names;
  impl->fs = &fs;
  impl->dir = *dir;
  if (const int error = impl->Lock(mostWaitMs)) return FileErrorFrom(error);
  return ReportDirectory(std::move(impl));
}

// ---------------------------------------------------------------------------

struct ReportFile::Impl {
  FileSystem* fs = nullptr;
  std::shared_ptr<ReportDirectory::Impl> reportDirectory;  // locked while the report lives
  DirectoryRef dir;                                       // where the target's name is
  int fd = -1;
  std::string temporaryName;
  std::string targetName;
  std::string fileName;
  std::optional<FileStatus> replaced;
  std::string pending;
  bool failed = false;
  int error = 0;           // the errno value of the write or sync that failed, when one did
  bool finished = false;   // flushed and synced
  bool committed = false;  // in place, or given up
  int slot = -1;

  ~Impl() {
    if (!committed && dir) Discard();
  }

  void Flush() {
    if (!failed && !pending.empty()) {
      error = WriteFully(*fs, fd, pending.data(), pending.size());
      failed = error != 0;
    }
    pending.clear();
  }

  // Closes the temporary file (removing it first unless `temporaryName` is
  // cleared: put in place, or not ours).
  void DropTemporary() {
    if (!temporaryName.empty()) RemoveAt(*fs, dir->fd, temporaryName);
    temporaryName.clear();
    if (fd >= 0) fs->Close(fd);
    fd = -1;
    const EndingSignalsHeld signalsHeld;
    ForgetForHandler(slot);
  }

  // Done with: the temporary file goes, and so does the directory's lock
  // when no one else holds the directory.
  void Discard() {
    DropTemporary();
    reportDirectory.reset();
    dir.reset();
    committed = true;
    failed = true;
  }

  // A fresh temporary file, locked, with `mode`.
  int CreateTemporary(uint32_t mode) {
    for (int attempt = 0; attempt < kMostNameAttempts; ++attempt) {
      const std::string name = TemporaryName(targetName);
      {
        // A signal between the creation and the publication for the signal
        // handler would leave the file behind: it waits.
        const EndingSignalsHeld signalsHeld;
        const IoResult<int> created =
            RetryInterrupted([&] { return fs->CreateExclusiveAt(dir->fd, name, mode); });
        if (created.error == EEXIST) continue;
        if (!created.ok()) return created.error;
        fd = created.value;
        temporaryName = name;
        slot = RememberForHandler(*fs, dir->fd, name);
      }
      const int locked = LockRetrying(*fs, fd, FileSystem::LockKind::Exclusive, false);
      if (locked != 0 && locked != EWOULDBLOCK && !LocksUnsupported(locked)) return locked;
      if (locked != EWOULDBLOCK) {
        // Between creating and locking, another run may have taken it for
        // abandoned and removed it.
        const int named = StillNamed(*fs, dir->fd, name, fd);
        if (named == 1) return 0;
        if (named < 0) return -named;
        temporaryName.clear();  // no longer ours to remove
      }
      DropTemporary();
    }
    return EEXIST;
  }
};

ReportFile::ReportFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ReportFile::ReportFile(ReportFile&&) noexcept = default;
ReportFile& ReportFile::operator=(ReportFile&&) noexcept = default;
ReportFile::~ReportFile() = default;

FileResult<ReportFile> ReportFile::Create(NameCache& names, std::string_view dosPath) {
  FileResult<ReportDirectory> directory = ReportDirectory::Open(names, dosPath);
  if (!directory) return directory.error();
  return directory->Create(dosPath);
}

FileResult<ReportFile> ReportDirectory::Create(std::string_view dosPath) {
  FileResult<FoundFile> found = impl_->names->Find(dosPath);
  if (!found) return found.error();
  FileSystem& fs = *impl_->fs;
  if (found->dir != impl_->dir->path) return FileError{FileErrorKind::NotFound, EXDEV};
  const std::string entryName(BaseNameOf(fs.Syntax(), found->hostPath));
  FileResult<Target> target = ResolveTarget(fs, impl_->dir, entryName);
  if (!target) return target.error();

  auto impl = std::make_unique<ReportFile::Impl>();
  impl->fs = &fs;
  impl->reportDirectory = impl_;
  impl->dir = target->dir;
  impl->fileName = found->name;
  impl->targetName = target->name;
  impl->replaced = target->replaced;
  RemoveLeftovers(fs, *impl->dir, impl->targetName);

  if (const int error = impl->CreateTemporary(impl->replaced ? kPrivateMode : kNewReportMode)) {
    impl->Discard();
    return FileErrorFrom(error);
  }
  if (impl->replaced) {
    if (const int error = TakeOver(fs, impl->fd, *impl->replaced)) {
      impl->Discard();
      return FileErrorFrom(error);
    }
  }
  impl->pending.reserve(kReportBufferSize + 512);
  return ReportFile(std::move(impl));
}

void ReportFile::WriteLine(std::string_view line) {
  Impl& r = *impl_;
  if (r.finished || r.failed || r.fd < 0) return;
  r.pending.append(line);
  r.pending.append("\r\n");
  if (r.pending.size() >= kReportBufferSize) r.Flush();
}

bool ReportFile::Finish() {
  Impl& r = *impl_;
  if (r.committed) return false;
  if (r.finished) return true;  // finished before, not yet published
  r.Flush();
  if (!r.failed) {
    const int error = SyncRetrying(*r.fs, r.fd);
    if (error != 0 && error != EINVAL) {  // EINVAL: nothing to sync on this kind of file
      r.failed = true;
      r.error = error;
    }
  }
  r.finished = true;
  if (r.failed) r.Discard();
  return !r.failed;
}

bool ReportFile::Commit() {
  ReportFile* self = this;
  return CommitReports(std::span<ReportFile* const>(&self, 1)) < 0;
}

namespace {

// One report's part in a commit.
struct Placing {
  ReportFile::Impl* report = nullptr;
  std::string aside;         // the older report's second name
  bool asideExists = false;  // the older report has it now
  bool moved = false;        // it is renamed aside (no links here), not linked
  bool placed = false;       // the new report is in place
  int asideFd = -1;      // holds the older report's lock while it is aside
};

// Keeps the older report of `p` reachable under a second name: a hard link
// (the report stays in place meanwhile) or, without links, a name chosen
// for renaming it aside just before the new one comes.
int KeepAside(Placing& p) {
  ReportFile::Impl& r = *p.report;
  FileSystem& fs = *r.fs;
  for (int attempt = 0; attempt < kMostNameAttempts; ++attempt) {
    const std::string name = TemporaryName(r.targetName);
    const int linked = RetryInterrupted([&] { return fs.LinkAt(r.dir->fd, r.targetName, r.dir->fd, name); });
    if (linked == EEXIST) continue;
    if (linked != 0 && !LinksUnsupported(linked)) return linked;
    p.aside = name;
    p.moved = linked != 0;
    p.asideExists = linked == 0;
    return 0;
  }
  return EEXIST;
}

// Locks the older report under its second name, so that no other run takes
// it for abandoned (where it may be opened at all).
void HoldAside(Placing& p) {
  FileSystem& fs = *p.report->fs;
  const IoResult<int> fd = RetryInterrupted([&] { return fs.OpenAt(p.report->dir->fd, p.aside, false); });
  if (!fd.ok()) return;
  p.asideFd = fd.value;
  LockRetrying(fs, p.asideFd, FileSystem::LockKind::Shared, false);
}

// Puts the older reports back where the new ones were placed and removes
// what the commit made; the new reports are discarded.
void Undo(std::vector<Placing>& placings) {
  for (auto p = placings.rbegin(); p != placings.rend(); ++p) {
    ReportFile::Impl& r = *p->report;
    FileSystem& fs = *r.fs;
    const int dirFd = r.dir->fd;
    if (p->placed) {
      if (p->asideExists) {
        // Should this fail, the older report stays under its second name.
        if (RenameAtRetrying(fs, dirFd, p->aside, dirFd, r.targetName) == 0) p->asideExists = false;
      } else {
        // There was none: the new one goes (when it is still the one there).
        const IoResult<FileStatus> ours = StatOpenRetrying(fs, r.fd);
        const IoResult<FileStatus> there = LinkStatAtRetrying(fs, dirFd, r.targetName);
        if (ours.ok() && there.ok() && SameFile(ours.value, there.value)) RemoveAt(fs, dirFd, r.targetName);
      }
      r.temporaryName.clear();  // renamed away
    } else if (p->asideExists && p->moved) {
      if (RenameAtRetrying(fs, dirFd, p->aside, dirFd, r.targetName) == 0) p->asideExists = false;
    } else if (p->asideExists) {
      RemoveAt(fs, dirFd, p->aside);  // a second name: the report itself never left
    }
    if (p->asideFd >= 0) fs.Close(p->asideFd);
    r.Discard();
  }
}

}  // namespace

int CommitReports(std::span<ReportFile* const> reports) {
  std::vector<Placing> placings;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    ReportFile::Impl& r = *reports[i]->impl_;
    if (!reports[i]->Finish()) {
      for (ReportFile* other : reports) other->impl_->Discard();
      return static_cast<int>(i);
    }
    placings.emplace_back();
    placings.back().report = &r;
  }
  // From here until every report is in place or every older one back, a
  // signal that ends the process waits.
  const EndingSignalsHeld signalsHeld;
  const auto fail = [&](std::size_t i) {
    Undo(placings);
    return static_cast<int>(i);
  };
  for (std::size_t i = 0; i < placings.size(); ++i) {
    Placing& p = placings[i];
    if (!p.report->replaced) continue;
    if (KeepAside(p) != 0) return fail(i);
    if (!p.moved) HoldAside(p);
  }
  for (std::size_t i = 0; i < placings.size(); ++i) {
    Placing& p = placings[i];
    ReportFile::Impl& r = *p.report;
    FileSystem& fs = *r.fs;
    const int dirFd = r.dir->fd;
    if (p.moved) {
      const int moved = RenameAtRetrying(fs, dirFd, r.targetName, dirFd, p.aside);
      if (moved == 0) {
        p.asideExists = true;
        HoldAside(p);
      } else if (moved != ENOENT) {  // ENOENT: gone meanwhile, nothing to put back
        return fail(i);
      }
    }
    if (RenameAtRetrying(fs, dirFd, r.temporaryName, dirFd, r.targetName) != 0) return fail(i);
    p.placed = true;
  }
  // The renames last only once the directories are synced.
  for (std::size_t i = 0; i < placings.size(); ++i) {
    const OpenDirectory& dir = *placings[i].report->dir;
    bool synced = false;
    for (std::size_t j = 0; j < i; ++j) synced = synced || placings[j].report->dir.get() == &dir;
    if (synced) continue;
    const int error = SyncRetrying(*dir.fs, dir.fd);
    // A directory that cannot be synced this way (opened only for searching,
    // or a file system without it) is left to the system.
    if (error != 0 && error != EINVAL && error != EBADF && error != EROFS) return fail(i);
  }
  // A signal that came meanwhile ends the process as soon as it is let
  // through: the run has then failed, and the older reports go back.
  if (EndingSignalPending()) return fail(0);
  for (Placing& p : placings) {
    ReportFile::Impl& r = *p.report;
    if (p.asideExists) RemoveAt(*r.fs, r.dir->fd, p.aside);
    if (p.asideFd >= 0) r.fs->Close(p.asideFd);
    r.temporaryName.clear();
    r.DropTemporary();
    r.reportDirectory.reset();
    r.dir.reset();
    r.committed = true;
  }
  return -1;
}

void DiscardUnfinishedReports() {
  for (HandlerSlot& slot : g_slots) {
    if (slot.inUse) RemoveFileAtFromSignalHandler(slot.dirFd, slot.name);
  }
}

const std::string& ReportFile::FileName() const { return impl_->fileName; }

bool ReportFile::ReplacesAFile() const { return impl_->replaced.has_value(); }

int ReportFile::WriteError() const { return impl_->error; }

}  // namespace welkor
