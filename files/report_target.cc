/*
 * Turns a report's name into the directory and name to write at, with the identity to work as, by
 * following the entry once and sorting the outcome into missing, refused or replaceable.
 */
#include "files/report_target.h"

#include <cerrno>

#include "files/path_problem.h"

namespace welkor {

FileResult<ReportTarget> ResolveReportTarget(NameCache& names, const FollowedPath& reportDir,
                                             const std::string& entryName, const std::string& shownPath) {
  FileResult<FollowedPath> target = FollowEntry(names, reportDir, entryName);
  if (!target && target.error().kind == FileErrorKind::NotFound &&
      (target.error().code == ENOENT || target.error().code == ENOTDIR)) {
    // Gone meanwhile, or a link into a directory that does not exist: the
    // name itself is replaced.
    std::string since;
    FileResult<IdentityRef> worker = WorkerOf(names, reportDir, &since);
    if (!worker) return worker.error();
    return ReportTarget{reportDir.dir, entryName, std::nullopt, *worker, since};
  }
  if (!target) return target.error();
  // A link to ../out/r.txt where out exists without r.txt ends here, with out as the directory;
  // had out been missing too, the branch above would have chosen the link's own name.
  if (!target->exists) return ReportTarget{target->dir, target->name, std::nullopt, target->actor, target->since};
  if (target->status.kind != FileKind::Regular || target->name.empty()) {
    return FileError{FileErrorKind::NotRegularFile, EISDIR, NotAFileText(shownPath, target->status.kind)};
  }
  if ((target->status.mode & kOwnerWrite) == 0) {
    return FileError{FileErrorKind::Refused, EACCES, ReadOnlyText(shownPath)};
  }
  return ReportTarget{target->dir, target->name, target->status, target->actor, target->since};
}

}  // namespace welkor
