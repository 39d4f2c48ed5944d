#include "files/report_commit.h"

#include <cerrno>
#include <vector>

#include "files/descriptor.h"
#include "files/leftovers.h"
#include "files/report_file_impl.h"
#include "process/signals.h"

namespace welkor {
namespace {

// One report's part in a commit.
struct Placing {
  ReportFile::Impl* report = nullptr;
  std::string aside;         // the older report's second name
  bool asideExists = false;  // the older report has it now
  bool moved = false;        // it is renamed aside (no links here), not linked
  bool placed = false;       // the new report is in place
  Descriptor asideFd;        // holds the older report's lock while it is aside
};

// Keeps the older report of `p` reachable under a second name: a hard link
// (the report stays in place meanwhile) or, without links, a name chosen
// for renaming it aside just before the new one comes.
FileOutcome KeepAside(Placing& p) {
  ReportFile::Impl& r = *p.report;
  FileSystem& fs = *r.fs;
  const ActingAs as(fs, r.actor);
  if (!as.ok()) return as.Failure(r.dir->path);
  for (int attempt = 0; attempt < kMostTemporaryNameAttempts; ++attempt) {
    const std::string name = TemporaryReportName(r.targetName);
    const int linked = fs.LinkAt(r.dir->fd, r.targetName, r.dir->fd, name).error().code;
    if (linked == EEXIST) continue;
    if (linked != 0 && !LinksUnsupported(linked)) return FileErrorFrom(linked);
    p.aside = name;
    p.moved = linked != 0;
    p.asideExists = linked == 0;
    return Done{};
  }
  return FileErrorFrom(EEXIST);
}

// Locks the older report under its second name, so that no other run takes
// it for abandoned (where it may be opened at all).
void HoldAside(Placing& p) {
  FileSystem& fs = *p.report->fs;
  const ActingAs as(fs, p.report->actor);
  if (!as.ok()) return;
  const FileResult<int> fd = fs.OpenAt(p.report->dir->fd, p.aside, false);
  if (!fd) return;
  p.asideFd = Descriptor(fs, *fd);
  fs.Lock(p.asideFd, FileSystem::LockKind::Shared, false);
}

// Puts the older reports back where the new ones were placed and removes
// what the commit made; the new reports are discarded.
void Undo(std::vector<Placing>& placings) {
  for (auto p = placings.rbegin(); p != placings.rend(); ++p) {
    ReportFile::Impl& r = *p->report;
    FileSystem& fs = *r.fs;
    const int dirFd = r.dir->fd;
    const ActingAs as(fs, r.actor);
    if (p->placed) {
      if (p->asideExists) {
        // Should this fail, the older report stays under its second name.
        if (fs.RenameAt(dirFd, p->aside, dirFd, r.targetName)) p->asideExists = false;
      } else {
        // There was none: the new one goes (when it is still the one there).
        const FileResult<FileStatus> ours = fs.StatOpen(r.fd);
        const FileResult<FileStatus> there = fs.LinkStatAt(dirFd, r.targetName);
        if (ours && there && SameFile(*ours, *there)) fs.UnlinkAt(dirFd, r.targetName);
      }
      r.temporaryName.clear();  // renamed away
    } else if (p->asideExists && p->moved) {
      if (fs.RenameAt(dirFd, p->aside, dirFd, r.targetName)) p->asideExists = false;
    } else if (p->asideExists) {
      fs.UnlinkAt(dirFd, p->aside);  // a second name: the report itself never left
    }
    p->asideFd.Close();
    r.Discard();
  }
}

}  // namespace

FileOutcome CommitReports(std::span<ReportFile* const> reports) {
  std::vector<Placing> placings;
  for (std::size_t i = 0; i < reports.size(); ++i) {
    ReportFile::Impl& r = *reports[i]->impl_;
    FileOutcome finished = reports[i]->Finish();
    if (!finished) {
      for (ReportFile* other : reports) other->impl_->Discard();
      // Told as a failure to put it in place.
      return r.Failure(finished.error().code, false, finished.error().code);
    }
    placings.emplace_back();
    placings.back().report = &r;
  }
  // From here until every report is in place or every older one back, a
  // signal that ends the process waits.
  const EndingSignalsHeld signalsHeld;
  // The failure of report `i`: the errno value of the step that failed
  // there, else (0) what its writing met; `why` when the step told it. The
  // steps are taken in the directory that holds the report's name.
  const auto fail = [&](std::size_t i, int error, std::string why = {}) -> FileOutcome {
    const ReportFile::Impl& r = *placings[i].report;
    const bool inDirectory = r.reportDirectory && SameFile(r.dir->status, r.reportDirectory->dir->status);
    const int code = error != 0 ? error : r.error;
    FileError failure = r.Failure(code, inDirectory, code);
    if (!why.empty()) failure.detail = std::move(why);
    Undo(placings);
    return failure;
  };
  for (std::size_t i = 0; i < placings.size(); ++i) {
    Placing& p = placings[i];
    if (!p.report->replaced) continue;
    if (FileOutcome kept = KeepAside(p); !kept) return fail(i, kept.error().code, kept.error().detail);
    if (!p.moved) HoldAside(p);
  }
  for (std::size_t i = 0; i < placings.size(); ++i) {
    Placing& p = placings[i];
    ReportFile::Impl& r = *p.report;
    FileSystem& fs = *r.fs;
    const int dirFd = r.dir->fd;
    const ActingAs as(fs, r.actor);
    if (!as.ok()) return fail(i, as.error(), as.Failure(r.dir->path).detail);
    if (p.moved) {
      const int moved = fs.RenameAt(dirFd, r.targetName, dirFd, p.aside).error().code;
      if (moved == 0) {
        p.asideExists = true;
        HoldAside(p);
      } else if (moved != ENOENT) {  // ENOENT: gone meanwhile, nothing to put back
        return fail(i, moved);
      }
    }
    if (FileOutcome renamed = fs.RenameAt(dirFd, r.temporaryName, dirFd, r.targetName); !renamed) {
      return fail(i, renamed.error().code);
    }
    p.placed = true;
  }
  // The renames last only once the directories are synced.
  for (std::size_t i = 0; i < placings.size(); ++i) {
    const OpenDirectory& dir = *placings[i].report->dir;
    bool synced = false;
    for (std::size_t j = 0; j < i; ++j) synced = synced || placings[j].report->dir.get() == &dir;
    if (synced) continue;
    const int error = dir.fs->Sync(dir.fd).error().code;
    // A directory that cannot be synced this way (opened only for searching,
    // or a file system without it) is left to the system.
    if (error != 0 && error != EINVAL && error != EBADF && error != EROFS) return fail(i, error);
  }
  // A signal that came meanwhile ends the process as soon as it is let
  // through: the run has then failed, and the older reports go back.
  if (EndingSignalPending()) return fail(0, 0);
  for (Placing& p : placings) {
    ReportFile::Impl& r = *p.report;
    const ActingAs as(*r.fs, r.actor);
    if (p.asideExists) r.fs->UnlinkAt(r.dir->fd, p.aside);
    p.asideFd.Close();
    r.Placed();
  }
  return Done{};
}

}  // namespace welkor
