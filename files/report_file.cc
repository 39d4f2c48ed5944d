#include "files/report_file.h"

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "files/leftovers.h"
#include "files/owner_mode.h"
#include "files/path_problem.h"
#include "files/report_commit.h"
#include "files/report_file_impl.h"
#include "files/report_target.h"
#include "files/write_failure.h"
#include "files/safe_path.h"
#include "process/signals.h"

namespace welkor {
namespace {

// Lines are written in pieces of this size, and the host is asked to start
// writing them to the device every few pieces, so that the sync at the end
// finds little left to do.
constexpr std::size_t kReportBufferSize = 1024 * 1024;
constexpr int64_t kWriteBackBytes = 4 * 1024 * 1024;
// A report that takes more than one piece has its disk blocks set aside
// this far ahead of its writes (given back beyond its end when it is
// finished): the file system then finds the room of many pieces at once
// instead of block by block as each is written.
constexpr int64_t kReserveBytes = 8 * 1024 * 1024;

// `error`, met for the report that `dosPath` names, with why when it does
// not tell it itself: from its errno value, a refusal of the host counting
// as the report directory's when the file was made there (`inDirectory`)
// and the file system's permissions say who may write it (POSIX owners and
// modes; on Windows a refusal more often comes from a file held open).
FileError ToldForReport(NameCache& names, std::string_view dosPath, FileError error, bool inDirectory = false,
                        int placingError = 0) {
  if (error.detail.empty()) {
    FileSystem& fs = names.fileSystem();
    error.detail = WriteFailureText(fs.Syntax(), ShownHostPath(names, dosPath), error.code,
                                    inDirectory && fs.HasOwners(), placingError);
  }
  return error;
}

}  // namespace

ReportFile::Impl::~Impl() {
  if (!committed && dir) Discard();
}

void ReportFile::Impl::Flush(bool last) {
  if (!failed && pendingBytes > 0) {
    if (!last && written + static_cast<int64_t>(pendingRoom) > reservedTo) {
      const int64_t from = std::max(written, reservedTo);
      fs->ReserveSpace(fd, from, written + kReserveBytes - from);
      reservedTo = written + kReserveBytes;
    }
    error = fs->Write(fd, pending.get(), pendingBytes).error().code;
    failed = error != 0;
    written += static_cast<int64_t>(pendingBytes);
    if (!failed && written - writtenBackTo >= kWriteBackBytes) {
      fs->StartWriteBack(fd, writtenBackTo, written - writtenBackTo);
      writtenBackTo = written;
    }
  }
  pendingBytes = 0;
}

void ReportFile::Impl::DropTemporary() {
  if (!temporaryName.empty()) {
    const ActingAs as(*fs, actor);
    if (as.ok()) fs->UnlinkAt(dir->fd, temporaryName);
  }
  temporaryName.clear();
  fd.Close();
  const EndingSignalsHeld signalsHeld;
  ForgetForHandler(slot);
}

FileError ReportFile::Impl::Failure(int failure, bool inDirectory, int placingError) const {
  const int code = failure != 0 ? failure : error;
  return ToldForReport(*names, dosPath, FileError{FileErrorKind::IoError, code, {}, givenName}, inDirectory,
                       placingError);
}

void ReportFile::Impl::Discard() {
  DropTemporary();
  reportDirectory.reset();
  dir.reset();
  committed = true;
  failed = true;
}

void ReportFile::Impl::Placed() {
  temporaryName.clear();
  DropTemporary();
  reportDirectory.reset();
  dir.reset();
  committed = true;
}

FileOutcome ReportFile::Impl::CreateTemporary(uint32_t mode) {
  const ActingAs as(*fs, actor);
  if (!as.ok()) return as.Failure(dir->path);
  for (int attempt = 0; attempt < kMostTemporaryNameAttempts; ++attempt) {
    const std::string name = TemporaryReportName(targetName);
    {
      // A signal between the creation and the publication for the signal
      // handler would leave the file behind: it waits.
      const EndingSignalsHeld signalsHeld;
      const FileResult<int> created = fs->CreateExclusiveAt(dir->fd, name, mode);
      if (created.error().code == EEXIST) continue;
      if (!created) return created.error();
      fd = Descriptor(*fs, *created);
      temporaryName = name;
      slot = RememberForHandler(*fs, dir->fd, name);
    }
    const int locked = fs->Lock(fd, FileSystem::LockKind::Exclusive, false).error().code;
    if (locked != 0 && locked != EWOULDBLOCK && !LocksUnsupported(locked)) return FileErrorFrom(locked);
    if (locked != EWOULDBLOCK) {
      // Between creating and locking, another run may have taken it for
      // abandoned and removed it.
      FileResult<bool> named = StillNamed(*fs, dir->fd, name, fd);
      if (!named) return named.error();
      if (*named) return Done{};
      temporaryName.clear();  // no longer ours to remove
    }
    DropTemporary();
  }
  return FileErrorFrom(EEXIST);
}

// ---------------------------------------------------------------------------

ReportDirectory::ReportDirectory(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}
ReportDirectory::ReportDirectory(ReportDirectory&&) noexcept = default;
ReportDirectory& ReportDirectory::operator=(ReportDirectory&&) noexcept = default;
ReportDirectory::~ReportDirectory() = default;

FileResult<ReportDirectory> ReportDirectory::Open(NameCache& names, std::string_view dosPath, int mostWaitMs) {
  FileResult<FoundFile> found = names.Find(dosPath);
  if (!found) return ToldForReport(names, dosPath, found.error());
  FileSystem& fs = names.fileSystem();
  const auto directoryText = [&] { return DirectoryOf(fs.Syntax(), ShownHostPath(names, dosPath)); };
  // The directory is the one the walk opened: what was judged on the way is
  // what is written into.
  FileResult<FollowedPath> way = FollowSafely(names, found->dir);
  if (!way && way.error().kind == FileErrorKind::NotFound && way.error().code == ENOENT && way.error().detail.empty()) {
    FileError missing = way.error();  // a link to a name that leads nowhere
    missing.detail = directoryText() + " does not exist";
    return missing;
  }
  if (!way) return ToldForReport(names, dosPath, way.error());
  if (!way->exists) return FileError{FileErrorKind::NotFound, ENOENT, directoryText() + " does not exist"};
  if (way->status.kind != FileKind::Directory || !way->name.empty()) {
    return FileError{FileErrorKind::NotFound, ENOTDIR, directoryText() + " is not a directory"};
  }
  std::string since;
  FileResult<IdentityRef> worker = WorkerOf(names, *way, &since);
  if (!worker) return ToldForReport(names, dosPath, worker.error());
  if (fs.HasOwners() && UserOf(fs, *worker) == 0 && WritersOf(way->status) == DirectoryWriters::Several) {
    // Nothing there is root's alone: another writer could replace what
    // the run makes, or give it their file for its own.
    return FileError{FileErrorKind::Unsafe, EACCES,
                     way->path + " belongs to " + OwnerText(way->status.owner) + " and " +
                         OtherWritersText(way->status, fs.WritersByAcl(way->dir->fd)) +
                         " may also write it: no report is written there as root"};
  }
  FileResult<DirectoryLock> lock = DirectoryLock::Take(way->dir, *worker, mostWaitMs);
  if (!lock && lock.error().kind == FileErrorKind::NotFound) {
    FileError refused =
        FailureAs(fs, *worker, lock.error().code, JoinPath(fs.Syntax(), way->path, kReportLockName), since);
    if (!refused.detail.empty()) return refused;
    // Refused the lock: what stands in the way of the report itself is
    // told first, as it would be met next.
    const std::string entryName(BaseNameOf(fs.Syntax(), found->hostPath));
    const FileResult<ReportTarget> target = ResolveReportTarget(names, *way, entryName, ShownHostPath(names, dosPath));
    if (!target && !target.error().detail.empty()) {
      refused.detail = target.error().detail;
      return refused;
    }
    return ToldForReport(names, dosPath, refused, true);
  }
  if (!lock) {
    FileError failed = lock.error();
    if (failed.detail.empty()) {
      const std::string lockPath = JoinPath(fs.Syntax(), directoryText(), kReportLockName);
      if (std::optional<std::string> held = HeldByAnotherProgram(lockPath, failed.code, true)) failed.detail = *held;
    }
    return ToldForReport(names, dosPath, failed);
  }
  auto impl = std::make_shared<Impl>();
  impl->names = &names;
  impl->followed = *way;
  impl->dir = way->dir;
  impl->path = found->dir;
  impl->lock.emplace(std::move(*lock));
  return ReportDirectory(std::move(impl));
}

FileResult<ReportFile> ReportDirectory::Create(std::string_view dosPath) {
  NameCache& names = *impl_->names;
  FileResult<FoundFile> found = names.Find(dosPath);
  if (!found) return ToldForReport(names, dosPath, found.error());
  FileSystem& fs = *impl_->dir->fs;
  if (found->dir != impl_->path) return FileError{FileErrorKind::ElsewhereNamed, ENOENT};
  const std::string entryName(BaseNameOf(fs.Syntax(), found->hostPath));
  FileResult<ReportTarget> target =
      ResolveReportTarget(names, impl_->followed, entryName, ShownHostPath(names, dosPath));
  if (!target) return ToldForReport(names, dosPath, target.error(), true);

  auto impl = std::make_unique<ReportFile::Impl>();
  impl->names = &names;
  impl->dosPath = std::string(dosPath);
  impl->fs = &fs;
  impl->reportDirectory = impl_;
  impl->dir = target->dir;
  impl->actor = target->actor;
  impl->targetName = target->name;
  impl->givenName = found->name;
  impl->replaced = target->replaced;
  RemoveLeftovers(*impl->dir, impl->targetName, impl->actor);

  if (FileOutcome created = impl->CreateTemporary(impl->replaced ? kPrivateMode : kNewReportMode); !created) {
    const std::string path = JoinPath(fs.Syntax(), impl->dir->path, impl->targetName);
    const IdentityRef actor = impl->actor;
    const bool inDirectory = SameFile(impl->dir->status, impl_->dir->status);
    impl->Discard();
    if (!created.error().detail.empty()) return created.error();
    return ToldForReport(names, dosPath, FailureAs(fs, actor, created.error().code, path, target->since),
                         inDirectory);
  }
  if (impl->replaced) {
    // On the open file, as the process itself: no name is looked up, and
    // the new report is given only the owner and group the replaced one had.
    if (FileOutcome taken = TakeOverOwnerAndMode(fs, impl->fd, *impl->replaced, fs.UserId()); !taken) {
      impl->Discard();
      return ToldForReport(names, dosPath, taken.error());
    }
  }
  if (impl->replaced) {
    // The older report stays on the device until the new one takes its
    // place, but its pages in memory are not needed: given up now, they are
    // at hand for the new report's writes, and none is left to free when
    // the older one goes.
    const ActingAs as(fs, impl->actor);
    if (as.ok()) fs.DropCachedPagesAt(impl->dir->fd, impl->targetName, *impl->replaced);
  }
  impl->pendingRoom = kReportBufferSize;
  impl->pending = std::make_unique_for_overwrite<char[]>(impl->pendingRoom);
  return ReportFile(std::move(impl));
}

// ---------------------------------------------------------------------------

ReportFile::ReportFile(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ReportFile::ReportFile(ReportFile&&) noexcept = default;
ReportFile& ReportFile::operator=(ReportFile&&) noexcept = default;
ReportFile::~ReportFile() = default;

FileResult<ReportFile> ReportFile::Create(NameCache& names, std::string_view dosPath) {
  FileResult<ReportDirectory> directory = ReportDirectory::Open(names, dosPath);
  if (!directory) return directory.error();
  return directory->Create(dosPath);
}

void ReportFile::WriteLine(std::string_view line) {
  Impl& r = *impl_;
  if (r.finished || r.failed || r.fd < 0) return;
  // A line and its end in one piece: the buffer written first when they do
  // not fit, a line longer than the whole buffer written as it is.
  const std::size_t bytes = line.size() + 2;
  if (bytes > r.pendingRoom - r.pendingBytes) r.Flush();
  if (bytes > r.pendingRoom) {
    if (!r.failed) r.error = r.fs->Write(r.fd, line.data(), line.size()).error().code;
    if (!r.failed && r.error == 0) r.error = r.fs->Write(r.fd, "\r\n", 2).error().code;
    r.failed = r.error != 0;
    r.written += static_cast<int64_t>(bytes);
    return;
  }
  char* at = r.pending.get() + r.pendingBytes;
  if (!line.empty()) std::memcpy(at, line.data(), line.size());
  at[line.size()] = '\r';
  at[line.size() + 1] = '\n';
  r.pendingBytes += bytes;
}

std::span<char> ReportFile::LinesRoom(std::size_t least) {
  Impl& r = *impl_;
  if (r.finished || r.failed || r.fd < 0 || least > r.pendingRoom) return {};
  if (least > r.pendingRoom - r.pendingBytes) {
    r.Flush();
    if (r.failed) return {};
  }
  return {r.pending.get() + r.pendingBytes, r.pendingRoom - r.pendingBytes};
}

void ReportFile::LinesWritten(std::size_t bytes) { impl_->pendingBytes += bytes; }

FileOutcome ReportFile::Finish() {
  Impl& r = *impl_;
  if (r.committed) return r.Failure();
  if (r.finished) return Done{};  // finished before, not yet published
  r.Flush(true);
  if (!r.failed && r.reservedTo > r.written) r.fs->ReleaseReserve(r.fd, r.written);
  if (!r.failed) {
    const int error = r.fs->Sync(r.fd).error().code;
    if (error != 0 && error != EINVAL) {  // EINVAL: nothing to sync on this kind of file
      r.failed = true;
      r.error = error;
    }
  }
  r.finished = true;
  if (!r.failed) return Done{};
  r.Discard();
  return r.Failure();
}

FileOutcome ReportFile::Commit() {
  ReportFile* self = this;
  return CommitReports(std::span<ReportFile* const>(&self, 1));
}

}  // namespace welkor
