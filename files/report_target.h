#pragma once
// What a report's name leads to, and whether it may be replaced.
//
// A symbolic link is followed only when it belongs to the user running the
// program or to the owner of the directory it is in, and then, unless it is
// the runner's or root's, only onto its owner's own file (safe_path.h). In a
// directory that others may write nothing of a stranger's is used: nobody
// else can lead the report onto a file of their choosing, or have it
// adopted as theirs. The
// file replaced must be a regular file with its owner's write bit (without
// it, the DOS read-only attribute).

#include <optional>
#include <string>

#include "files/open_directory.h"

namespace welkor {

struct ReportTarget {
  DirectoryRef dir;  // where the name to replace is
  std::string name;
  std::optional<FileStatus> replaced;  // the file there, when there is one
};

// The target of the entry `entryName` in the report directory `reportDir`:
// the entry itself when it does not exist (or is a link that leads nowhere),
// else the regular file it is or leads to. Refused for a link or file that
// may not be used so, NotRegularFile for anything else than a regular file.
FileResult<ReportTarget> ResolveReportTarget(const DirectoryRef& reportDir, const std::string& entryName);

}  // namespace welkor
