/*
 * Cuts a path into drive, share and components, or into directory and file name, as views into the
 * caller's string, and picks the host directory where the components begin.
 */
#include "files/dos_path.h"

namespace welkor {
namespace {

// The length of a leading drive prefix such as "C:", or 0.
std::size_t DriveLength(std::string_view path) { return StartsWithDriveLetter(path) ? 2 : 0; }

}  // namespace

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

DosPath SplitDosPath(std::string_view path, const PathSyntax& syntax) {
  DosPath result;
  result.drive = path.substr(0, DriveLength(path));
  path.remove_prefix(result.drive.size());
  // A share is looked for only without a drive, and either prefix is removed before the scan, so
  // it yields no components.
  if (syntax.shares && result.drive.empty()) {
    result.share = path.substr(0, ShareLength(syntax, path));
    path.remove_prefix(result.share.size());
  }
  result.absolute = !result.share.empty() || (!path.empty() && IsPathSeparator(path.front()));
  result.trailingSeparator = !path.empty() && IsPathSeparator(path.back());
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    if (end > start) result.components.push_back(path.substr(start, end - start));
    // At the end of the path this gives size() + 1, which also ends the loop.
    start = end + 1;
  }
  return result;
}

std::string HostStart(const PathSyntax& syntax, const DosPath& path) {
  const std::string root(1, syntax.separator);
  if (!path.share.empty()) return std::string(path.share) + root;
  if (syntax.drives && !path.drive.empty()) return std::string(path.drive) + (path.absolute ? root : "");
  return path.absolute ? root : ".";
}

DosFileName SplitFileName(std::string_view path) {
  // Stopping the backward walk here leaves the drive's colon out of the file name.
  const std::size_t drive = DriveLength(path);
  std::size_t cut = path.size();
  while (cut > drive && !IsPathSeparator(path[cut - 1])) --cut;
  return {path.substr(0, cut), path.substr(cut)};
}

}  // namespace welkor
