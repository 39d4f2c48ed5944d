#include "files/report_target.h"

#include <cerrno>

#include "files/safe_path.h"

namespace welkor {
namespace {

// Symbolic links followed from a report's name to the file it replaces.
constexpr int kMostTargetLinks = 40;

}  // namespace

FileResult<ReportTarget> ResolveReportTarget(const DirectoryRef& reportDir, const std::string& entryName) {
  FileSystem& fs = *reportDir->fs;
  DirectoryRef dir = reportDir;
  std::string name = entryName;
  for (int links = 0;; ++links) {
    const IoResult<FileStatus> status = LinkStatAtRetrying(fs, dir->fd, name);
    if (status.error == ENOENT || status.error == ENOTDIR) {
      // Gone meanwhile, or a link that leads nowhere: the name itself is
      // replaced.
      return ReportTarget{reportDir, entryName, std::nullopt};
    }
    if (!status.ok()) return FileErrorFrom(status.error);
    const IoResult<FileStatus> dirStatus = RetryInterrupted([&] { return fs.StatOpen(dir->fd); });
    if (!dirStatus.ok()) return FileErrorFrom(dirStatus.error);
    const uint32_t user = fs.UserId();
    if (PutThereByAStranger(status.value, dirStatus.value, user)) return FileError{FileErrorKind::Refused, EACCES};
    if (status.value.kind == FileKind::SymbolicLink) {
      if (links == kMostTargetLinks) return FileError{FileErrorKind::Refused, ELOOP};
      if (status.value.owner != user && status.value.owner != dirStatus.value.owner) {
        return FileError{FileErrorKind::Refused, EACCES};
      }
      const IoResult<std::string> link = RetryInterrupted([&] { return fs.ReadLinkAt(dir->fd, name); });
      if (!link.ok()) return FileErrorFrom(link.error);
      if (link.value.empty()) return FileError{FileErrorKind::NotFound, ENOENT};
      if (fs.HasOwners() && status.value.owner != user && status.value.owner != 0) {
        // Not the runner's, nor root's: it may lead only to its owner's own.
        FileResult<FollowedPath> end = FollowSafelyFrom(dir, link.value);
        if (!end && end.error().kind != FileErrorKind::NotFound) return end.error();
        if (end && end->exists && !MayFollowLink(status.value, end->status, user)) {
          return FileError{FileErrorKind::Unsafe, EACCES};
        }
      }
      const std::string next(BaseNameOf(fs.Syntax(), link.value));
      if (next.empty() || next == "." || next == "..") return FileError{FileErrorKind::NotRegularFile, EISDIR};
      const std::string linkDir = DirectoryOf(fs.Syntax(), link.value);
      if (linkDir != ".") {
        // The link's directory, walked from the one the link is in.
        FileResult<FollowedPath> there = FollowSafelyFrom(dir, linkDir);
        if (!there && there.error().code != ENOENT && there.error().code != ENOTDIR) return there.error();
        if (!there || !there->exists || there->status.kind != FileKind::Directory || !there->name.empty()) {
          return ReportTarget{reportDir, entryName, std::nullopt};
        }
        dir = there->dir;
      }
      name = next;
      continue;
    }
    if (status.value.kind != FileKind::Regular) return FileError{FileErrorKind::NotRegularFile, EISDIR};
    if ((status.value.mode & kOwnerWrite) == 0) return FileError{FileErrorKind::Refused, EACCES};
    return ReportTarget{dir, name, status.value};
  }
}

}  // namespace welkor
