#pragma once
// What a report's name leads to, and whether it may be replaced.
//
// The name is followed as the walk follows the last component of any path
// (safe_path.h), on the way that led to the report directory: a link is
// written through as the rule lets it be (entry_control.h), also when the
// file it leads to does not exist yet in a directory that does; whatever
// the rule refuses is never written through, adopted or replaced. The file
// replaced must be a regular file with its owner's write bit (without it,
// the DOS read-only attribute).

#include <optional>
#include <string>

#include "files/safe_path.h"

namespace welkor {

struct ReportTarget {
  DirectoryRef dir;  // where the name to replace is
  std::string name;
  std::optional<FileStatus> replaced;  // the file there, when there is one
  IdentityRef actor;                   // who the run works as with it
  std::string since{};                 // where it took that identity on
};

// The target of the entry `entryName` in the report directory that
// `reportDir` names: the entry itself when it does not exist, the name a
// link leads to when that does not exist, else the regular file it is or
// leads to. Refused for a link or file that may not be used so,
// NotRegularFile for anything else than a regular file; for a read-only
// file and for what is not a regular file the detail says so, naming the
// report as `shownPath` (path_problem.h: ShownHostPath).
FileResult<ReportTarget> ResolveReportTarget(NameCache& names, const FollowedPath& reportDir,
                                             const std::string& entryName, const std::string& shownPath);

}  // namespace welkor
