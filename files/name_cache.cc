/*
 * Turns a DOS path into a host path by walking its components down from a start directory, asking
 * the file system at each step. Find resolves the directory part and then the file name in it;
 * HostPath walks as far as it can and appends the rest unchecked. Both use FindName, which tries
 * one spelling directly before it falls back to a listing. The only state kept between calls is
 * the table of typed spellings, so AddSpelling must run before the lookups it is to affect. An
 * empty name with error 0 means absent.
 */
#include "files/name_cache.h"

#include <algorithm>
#include <cerrno>

#include "files/dos_path.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

constexpr uint32_t kOthersWrite = 0002;
constexpr uint32_t kSticky = 01000;

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

// Where the components of `path` start, as a key of the spellings: letter
// case does not matter.
std::string StartKey(const PathSyntax& syntax, const DosPath& path) {
  // On a host without drives "C:\Srv" and "/SRV" start at the same place, so a spelling typed in
  // one form also serves the other.
  return std::string(UpperCopy(HostStart(syntax, path)));
}

// A key holds the whole way down to a component, so "reports" typed under one directory has no
// effect on the same name elsewhere.
void ExtendKey(std::string& key, std::string_view component) {
  key += '/';
  key += UpperCopy(component);
}

}  // namespace

void NameCache::AddSpelling(std::string_view typedPath) {
  // Paths with a NUL byte are not looked up by Find or HostPath, so a spelling kept for one would
  // have no use.
  if (typedPath.find('\0') != std::string_view::npos) return;
  const PathSyntax& syntax = fs_.Syntax();
  const DosPath path = SplitDosPath(typedPath, syntax);
  std::string key = StartKey(syntax, path);
  for (std::string_view component : path.components) {
    ExtendKey(key, component);
    // Each level gets its own entry: "/srv/reports" stores "srv" and "reports". A later path
    // through the same directories thus replaces the spelling of the shared parents as well.
    spellings_[key] = std::string(component);
  }
}

// Works from the table alone, without touching the disk, and gives exactly one spelling per
// component; HostPath relies on the matching indexes.
std::vector<std::string> NameCache::Spellings(std::string_view dosPath) {
  const PathSyntax& syntax = fs_.Syntax();
  const DosPath path = SplitDosPath(dosPath, syntax);
  std::vector<std::string> spelt;
  spelt.reserve(path.components.size());
  std::string key = StartKey(syntax, path);
  for (std::string_view component : path.components) {
    ExtendKey(key, component);
    const auto typed = spellings_.find(key);
    // Only a component that is the typed one upper-cased came from it.
    const bool fromTyped = typed != spellings_.end() && UpperCopy(typed->second) == component;
    // With "reports" typed, "REPORTS" becomes "reports", while "Reports" has the same key but
    // stays as given.
    spelt.emplace_back(fromTyped ? typed->second : std::string(component));
  }
  return spelt;
}

// A name in `dir` that differs from `spelling` in letter case alone, when no
// entry is spelt so: the first in byte order that another user cannot have
// planted.
NameCache::NameLookup NameCache::FindOtherCase(const std::string& dir, const std::string& spelling) {
  const IoResult<FileStatus> holder = StatRetrying(fs_, dir);
  // Absence and failure part here: a directory that is missing or closed to this user gives an
  // empty name with error 0, while something like EIO is passed on.
  if (!holder.ok()) return {"", MeansAbsent(holder.error) ? 0 : holder.error};
  IoResult<std::vector<std::string>> names = ListRetrying(fs_, dir);
  if (!names.ok()) return {"", MeansAbsent(names.error) ? 0 : names.error};
  const std::string folded(UpperCopy(spelling));
  std::vector<std::string> matches;
  for (std::string& name : names.value) {
    if (name.size() == folded.size() && UpperCopy(name) == folded) matches.push_back(std::move(name));
  }
  // The order of a listing is up to the host; sorting makes the choice repeatable.
  std::sort(matches.begin(), matches.end());
  // Either bit is enough: 01755 is sticky though others cannot write, and still gets the owner
  // check. 0775 has neither bit, so group write access alone does not trigger it.
  const bool othersMayWrite = (holder.value.mode & (kOthersWrite | kSticky)) != 0;
  for (std::string& match : matches) {
    if (!othersMayWrite) return {std::move(match), 0};
    // The status is that of the entry itself, so a link is judged by who owns the link and not by
    // the owner of its target.
    const IoResult<FileStatus> entry = LinkStatRetrying(fs_, JoinPath(fs_.Syntax(), dir, match));
    if (!entry.ok()) {
      if (MeansAbsent(entry.error)) continue;  // gone meanwhile
      return {"", entry.error};
    }
    if (entry.value.owner == fs_.UserId() || entry.value.owner == holder.value.owner) return {std::move(match), 0};
  }
  return {};
}

// The entry of `spelling` in host directory `dir`: that spelling when an
// entry has it, else one in another letter case.
NameCache::NameLookup NameCache::FindName(const std::string& dir, const std::string& spelling) {
  if (IsDotName(spelling)) return {spelling, 0};
  // A link whose target is missing still counts as an entry of this name, as the link is not
  // followed.
  const IoResult<FileStatus> exact = LinkStatRetrying(fs_, JoinPath(fs_.Syntax(), dir, spelling));
  if (exact.ok()) return {spelling, 0};
  // Only ENOENT says that the directory could be searched and lacks this spelling. After any other
  // error, such as ENOTDIR, a listing is not tried.
  if (exact.error != ENOENT) return {"", MeansAbsent(exact.error) ? 0 : exact.error};
  if (fs_.Syntax().caseInsensitiveNames) return {};  // the host has looked in every case
  return FindOtherCase(dir, spelling);
}

int NameCache::ResolveDirectory(std::string_view dosDir, std::string& dir) {
  const PathSyntax& syntax = fs_.Syntax();
  const DosPath path = SplitDosPath(dosDir, syntax);
  dir = HostStart(syntax, path);
  for (const std::string& spelling : Spellings(dosDir)) {
    const NameLookup name = FindName(dir, spelling);
    // A failure also comes with an empty name, so the error must be tested first or it would pass
    // for absence.
    if (name.error != 0) return name.error;
    if (name.name.empty()) return ENOENT;
    dir = JoinPath(syntax, dir, name.name);
  }
  // The walk checks only that entries exist, without following links. This last status call
  // settles that the path ends at a directory and not at a file or a dangling link.
  const IoResult<FileStatus> status = StatRetrying(fs_, dir);
  if (!status.ok()) return MeansAbsent(status.error) ? ENOENT : status.error;
  return status.value.kind == FileKind::Directory ? 0 : ENOENT;
}

FileResult<FoundFile> NameCache::Find(std::string_view dosPath) {
  const FileError absent{FileErrorKind::NotFound, ENOENT};
  if (dosPath.find('\0') != std::string_view::npos) return absent;
  const DosFileName parts = SplitFileName(dosPath);
  if (parts.name.empty()) return absent;

  FoundFile found;
  const int directory = ResolveDirectory(parts.directory, found.dir);
  if (directory == ENOENT) return absent;
  if (directory != 0) return FileError{FileErrorKind::IoError, directory};
  // The whole path is needed although only the last spelling is used, because the key includes the
  // parents. There is at least one component, as the name is not empty.
  const std::vector<std::string> spelt = Spellings(dosPath);
  const NameLookup onDisk = FindName(found.dir, spelt.back());
  if (onDisk.error != 0) return FileError{FileErrorKind::IoError, onDisk.error};
  found.name = std::string(parts.name);
  found.exists = !onDisk.name.empty();
  // A missing file is still a result, with the name as the DOS path gives it, not as typed;
  // HostPath differs in this.
  found.hostPath = JoinPath(fs_.Syntax(), found.dir, found.exists ? onDisk.name : found.name);
  return found;
}

std::string NameCache::HostPath(std::string_view dosPath) {
  const PathSyntax& syntax = fs_.Syntax();
  const DosPath path = SplitDosPath(dosPath, syntax);
  std::string dir = HostStart(syntax, path);
  std::vector<std::string> spelt;
  std::size_t found = 0;
  if (dosPath.find('\0') == std::string_view::npos) {
    spelt = Spellings(dosPath);
    for (; found < spelt.size(); ++found) {
      const NameLookup name = FindName(dir, spelt[found]);
      // An I/O error ends the walk just as absence does, since this method has no way to report
      // one.
      if (name.name.empty()) break;
      dir = JoinPath(syntax, dir, name.name);
    }
  }
  // What is not there is shown as the user typed it.
  for (std::size_t i = found; i < path.components.size(); ++i) {
    // For a path with a NUL byte no spellings were fetched, so its components are appended as
    // given.
    dir = JoinPath(syntax, dir, i < spelt.size() ? std::string_view(spelt[i]) : path.components[i]);
  }
  if (dir == ".") return path.components.empty() ? "" : ".";
  // A path that already ends in a separator, such as the root, must not get a second one.
  if (path.trailingSeparator && !IsSeparator(syntax, dir.back())) dir += syntax.separator;
  return dir;
}

}  // namespace welkor
