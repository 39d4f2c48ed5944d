#include "files/name_cache.h"

#include <algorithm>
#include <cerrno>

#include "files/dos_path.h"
#include "process/process.h"
#include "process/system_error.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

void ExtendKey(std::string& key, std::string_view component) {
  key += '/';
  key += UpperCopy(component);
}

}  // namespace

void NameCache::AddSpelling(std::string_view typedPath) {
  if (typedPath.find('\0') != std::string_view::npos) return;
  const PathSyntax& syntax = fs_.Syntax();
  const DosPath path = SplitDosPath(typedPath, syntax);
  // Letter case does not matter in the key.
  std::string key(UpperCopy(HostStart(syntax, path)));
  for (std::string_view component : path.components) {
    ExtendKey(key, component);
    spellings_[key] = std::string(component);
  }
}

NameCache::SpeltPath NameCache::Spell(std::string_view dosPath) const {
  const PathSyntax& syntax = fs_.Syntax();
  SpeltPath path{SplitDosPath(dosPath, syntax), "", {}};
  path.start = HostStart(syntax, path.dos);
  path.spellings.reserve(path.dos.components.size());
  std::string key(UpperCopy(path.start));
  for (std::string_view component : path.dos.components) {
    ExtendKey(key, component);
    const auto typed = spellings_.find(key);
    // Only a component that is the typed one upper-cased came from it.
    const bool fromTyped = typed != spellings_.end() && UpperCopy(typed->second) == component;
    path.spellings.emplace_back(fromTyped ? typed->second : std::string(component));
  }
  return path;
}

// A name in `dir` that differs from `spelling` in letter case alone, when no
// entry is spelt so: the first in byte order that another user cannot have
// planted.
NameCache::NameLookup NameCache::FindOtherCase(const std::string& dir, const std::string& spelling) {
  const std::string exact = JoinPath(fs_.Syntax(), dir, spelling);
  const FileResult<FileStatus> holder = fs_.Stat(dir);
  if (!holder) return {"", MeansAbsent(holder.error().code) ? 0 : holder.error().code, {dir, holder.error().code}};
  FileResult<std::vector<std::string>> names = fs_.ListDirectory(dir);
  if (!names) return {"", MeansAbsent(names.error().code) ? 0 : names.error().code, {exact}};
  const std::string folded(UpperCopy(spelling));
  std::vector<std::string> matches;
  for (std::string& name : *names) {
    if (name.size() == folded.size() && UpperCopy(name) == folded) matches.push_back(std::move(name));
  }
  std::sort(matches.begin(), matches.end());
  for (std::string& match : matches) {
    if (!OthersMayWrite(*holder)) return {std::move(match), 0};
    const FileResult<FileStatus> entry = fs_.LinkStat(JoinPath(fs_.Syntax(), dir, match));
    if (!entry) {
      if (MeansAbsent(entry.error().code)) continue;  // gone meanwhile
      return {"", entry.error().code};
    }
    if (!PutThereByAStranger(*entry, *holder, fs_.UserId())) return {std::move(match), 0};
  }
  return {"", 0, {exact}};
}

// A failure of a look by path that says nothing of the name: root refused
// by the host's own link protections (fs.protected_symlinks) on the way,
// or by a file system that squashes root. The spelling is kept as given
// and the walk, which follows no link by path, judges what is there.
bool NameCache::LeftToTheWalk(int error) { return (error == EACCES || error == EPERM) && fs_.UserId() == 0; }

// The entry of `spelling` in host directory `dir`: that spelling when an
// entry has it, else one in another letter case.
NameCache::NameLookup NameCache::FindName(const std::string& dir, const std::string& spelling) {
  if (IsDotName(spelling)) return {spelling, 0};
  const std::string path = JoinPath(fs_.Syntax(), dir, spelling);
  const FileResult<FileStatus> exact = fs_.LinkStat(path);
  if (exact || LeftToTheWalk(exact.error().code)) return {spelling, 0};
  if (exact.error().code != ENOENT) {
    if (!MeansAbsent(exact.error().code)) return {"", exact.error().code};
    // The names on the way were found: what is no directory, or loops, is
    // the directory looked in.
    if (exact.error().code == ENOTDIR) return {"", 0, {dir, 0, true}};
    return {"", 0, {exact.error().code == ELOOP ? dir : path, exact.error().code}};
  }
  if (fs_.Syntax().caseInsensitiveNames) return {"", 0, {path}};  // the host has looked in every case
  return FindOtherCase(dir, spelling);
}

std::string NameCache::AbsenceText(const Absence& absence, bool file) const {
  const PathSyntax& syntax = fs_.Syntax();
  const std::string shown = FromCurrentDirectory(syntax, HostCurrentDirectory(), absence.step);
  if (absence.notADirectory) return shown + " is not a directory";
  if (absence.error != ENOENT) return shown + ": " + SystemErrorText(absence.error);
  if (file) return DirectoryOf(syntax, shown) + " holds no file of that name";
  return shown + " does not exist";
}

int NameCache::ResolveDirectory(const SpeltPath& path, std::size_t count, std::string& dir, bool& isDirectory,
                                Absence& absence) {
  const PathSyntax& syntax = fs_.Syntax();
  dir = path.start;
  for (std::size_t i = 0; i < count; ++i) {
    NameLookup name = FindName(dir, path.spellings[i]);
    if (name.error != 0) return name.error;
    if (name.name.empty()) {
      absence = std::move(name.absence);
      return ENOENT;
    }
    dir = JoinPath(syntax, dir, name.name);
  }
  // A link is not followed here: the walk that opens the directory judges
  // it first (the host may refuse to follow another user's link at all,
  // which would hide whose link it was).
  const FileResult<FileStatus> status = fs_.LinkStat(dir);
  if (!status && LeftToTheWalk(status.error().code)) return 0;
  if (!status) {
    if (!MeansAbsent(status.error().code)) return status.error().code;
    absence = {dir, status.error().code};
    return ENOENT;
  }
  const FileKind kind = status->kind;
  isDirectory = kind == FileKind::Directory;
  if (kind == FileKind::Directory || kind == FileKind::SymbolicLink) return 0;
  absence = {dir, 0, true};
  return ENOENT;
}

FileResult<FoundFile> NameCache::Find(std::string_view dosPath) {
  const FileError absent{FileErrorKind::NotFound, ENOENT};
  if (dosPath.find('\0') != std::string_view::npos) return absent;
  const SpeltPath path = Spell(dosPath);
  if (path.dos.components.empty() || path.dos.trailingSeparator) return absent;  // names no file
  const std::size_t last = path.dos.components.size() - 1;

  FoundFile found;
  Absence absence;
  const int directory = ResolveDirectory(path, last, found.dir, found.inDirectory, absence);
  if (directory == ENOENT) return FileError{FileErrorKind::NotFound, ENOENT, AbsenceText(absence, false)};
  if (directory != 0) return FileError{FileErrorKind::IoError, directory};
  const NameLookup onDisk = FindName(found.dir, path.spellings[last]);
  if (onDisk.error != 0) return FileError{FileErrorKind::IoError, onDisk.error};
  found.name = std::string(path.dos.components[last]);
  found.exists = !onDisk.name.empty();
  found.hostPath = JoinPath(fs_.Syntax(), found.dir, found.exists ? onDisk.name : found.name);
  if (!found.exists) {
    const bool file = onDisk.absence.step == JoinPath(fs_.Syntax(), found.dir, path.spellings[last]);
    found.whyAbsent = AbsenceText(onDisk.absence, file);
  }
  return found;
}

std::string NameCache::HostPath(std::string_view dosPath) {
  const PathSyntax& syntax = fs_.Syntax();
  const SpeltPath path = Spell(dosPath);
  std::string dir = path.start;
  std::size_t found = 0;
  // A path holding a NUL byte is not looked up at all, and shown as given.
  const bool lookedUp = dosPath.find('\0') == std::string_view::npos;
  if (lookedUp) {
    for (; found < path.spellings.size(); ++found) {
      const NameLookup name = FindName(dir, path.spellings[found]);
      if (name.name.empty()) break;
      dir = JoinPath(syntax, dir, name.name);
    }
  }
  // What is not there is shown as the user typed it.
  for (std::size_t i = found; i < path.spellings.size(); ++i) {
    dir = JoinPath(syntax, dir, lookedUp ? std::string_view(path.spellings[i]) : path.dos.components[i]);
  }
  if (dir == ".") return path.dos.components.empty() ? "" : ".";
  if (path.dos.trailingSeparator && !IsSeparator(syntax, dir.back())) dir += syntax.separator;
  return dir;
}

}  // namespace welkor
