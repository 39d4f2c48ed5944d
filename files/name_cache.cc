#include "files/name_cache.h"

#include <algorithm>
#include <cerrno>

#include "files/dos_path.h"
#include "files/safe_path.h"
#include "process/process.h"
#include "process/system_error.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

// A key holds the whole way down to a component, so "reports" typed under one directory has no
// effect on the same name elsewhere.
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

// Where a lookup stands: the directory's host path as the DOS path spells
// it (what is shown), and, where names are found by descriptors, the
// directories opened on the way there, the last being it.
struct NameCache::Place {
  std::string path;
  Way way;
  bool byPath = false;   // names here are looked up by `path`, as the host resolves it
  bool unknown = false;  // not reached (no way above the start): names left as spelt
  // Why the way here leads to no directory that could be looked in: the
  // errno value a look by path would have met for a name in it.
  int failed = 0;
};

namespace {

// Symbolic links followed on the way of one component, as the host allows.
constexpr int kMostLinks = 40;

// ".." of `way`: the directory before on it; above the root is the root.
// false when the way starts below where ".." leads.
bool Up(Way& way) {
  if (way.size() > 1) {
    way.pop_back();
    return true;
  }
  return !way.empty() && way.back()->isRoot;
}

// The root directory `path` ("/"), opened for looking names up in it.
FileResult<DirectoryRef> OpenRoot(FileSystem& fs, const std::string& path) {
  const FileResult<int> fd = fs.OpenDirectory(path);
  if (!fd) return fd.error();
  auto root = std::make_shared<OpenDirectory>();
  root->fs = &fs;
  root->fd = Descriptor(fs, *fd);
  root->path = path;
  root->isRoot = true;
  return root;
}

}  // namespace

bool NameCache::ByDescriptors() { return fs_.HasOwners() && !fs_.Syntax().caseInsensitiveNames; }

void NameCache::Start(const SpeltPath& path, Place& at) {
  at = Place{path.start, {}};
  if (!ByDescriptors()) {
    at.byPath = true;
    return;
  }
  if (RootLength(fs_.Syntax(), path.start) > 0) {
    FileResult<DirectoryRef> root = OpenRoot(fs_, path.start);
    if (!root) {
      at.failed = root.error().code;
      return;
    }
    at.way = {*root};
    return;
  }
  FileResult<Way> way = StartingWay(*this);
  // The walk meets the same failure when it starts there, and tells it.
  if (!way) {
    at.unknown = true;
    return;
  }
  at.way = std::move(*way);
}

// Steps from `at` into the entry `name` of status `status`: a directory is
// opened relative to the one it is in, a symbolic link followed by its
// text. 0, or the errno value that a look by path through it would meet.
int NameCache::Step(Place& at, const std::string& name, const FileStatus& status, int& linksLeft) {
  const OpenDirectory& here = *at.way.back();
  if (status.kind == FileKind::Directory) {
    const FileResult<int> fd = fs_.OpenDirectoryAt(here.fd, name);
    if (!fd) return fd.error().code;
    auto below = std::make_shared<OpenDirectory>();
    below->fs = &fs_;
    below->fd = Descriptor(fs_, *fd);
    below->path = JoinPath(fs_.Syntax(), here.path, name);
    below->status = status;
    at.way.push_back(std::move(below));
    return 0;
  }
  if (status.kind != FileKind::SymbolicLink) return ENOTDIR;
  if (--linksLeft < 0) return ELOOP;
  // The link opened once, its text read from that descriptor.
  const FileResult<FileSystem::LinkEntry> link = fs_.ReadLinkEntryAt(here.fd, name);
  if (!link && link.error().code == EINVAL) {  // no longer a link: left to the walk
    at.unknown = true;
    return 0;
  }
  if (!link) return link.error().code;
  return Through(at, link->target, linksLeft);
}

// Follows the text of a symbolic link from the directory `at` stands in.
int NameCache::Through(Place& at, std::string_view text, int& linksLeft) {
  if (text.empty()) return ENOENT;
  const PathSyntax& syntax = fs_.Syntax();
  const std::size_t root = RootLength(syntax, text);
  if (root > 0) {
    FileResult<DirectoryRef> top = OpenRoot(fs_, std::string(text.substr(0, root)));
    if (!top) return top.error().code;
    at.way = {*top};
  }
  for (const std::string_view piece : ComponentsOf(syntax, text, root)) {
    const std::string part(piece);
    if (part == ".") continue;
    if (part == "..") {
      if (!Up(at.way)) {
        at.unknown = true;
        return 0;
      }
      continue;
    }
    const FileResult<FileStatus> status = fs_.LinkStatAt(at.way.back()->fd, part);
    if (!status) return status.error().code;
    if (const int error = Step(at, part, *status, linksLeft); error != 0) return error;
  }
  return 0;
}

// Steps from `at` into its entry `found`, the spelling of which becomes part
// of its path.
void NameCache::Enter(Place& at, const NameLookup& found) {
  at.path = JoinPath(fs_.Syntax(), at.path, found.name);
  if (at.byPath || at.unknown || at.failed != 0 || found.name == ".") return;
  if (found.name == "..") {
    at.unknown = !Up(at.way);
    return;
  }
  if (!found.known) {  // the host refused the look: left to the walk
    at.unknown = true;
    return;
  }
  int linksLeft = kMostLinks;
  at.failed = Step(at, found.name, found.status, linksLeft);
}

// Whether the directory `at` stands in is one, where no look at its own
// entry told: by its path where the host looks names up, else as the way
// there went.
int NameCache::Settle(Place& at, bool& isDirectory, Absence& absence) {
  if (at.unknown) return 0;
  int error = at.failed;
  FileKind kind = FileKind::Directory;
  if (at.byPath) {
    // A link is not followed here: the walk that opens the directory
    // judges it first (the host may refuse to follow another user's link
    // at all, which would hide whose link it was).
    const FileResult<FileStatus> status = fs_.LinkStat(at.path);
    error = status ? 0 : status.error().code;
    if (status) kind = status->kind;
  }
  if (error != 0) {
    if (LeftToTheWalk(error)) return 0;
    if (!MeansAbsent(error)) return error;
    absence = {at.path, error};
    return ENOENT;
  }
  isDirectory = kind == FileKind::Directory;
  if (kind == FileKind::Directory || kind == FileKind::SymbolicLink) return 0;
  absence = {at.path, 0, true};
  return ENOENT;
}

// A name in the directory `at` stands in that differs from `spelling` in
// letter case alone, when no entry is spelt so: the first in byte order
// that another user cannot have planted.
NameCache::NameLookup NameCache::FindOtherCase(Place& at, const std::string& spelling) {
  const std::string exact = JoinPath(fs_.Syntax(), at.path, spelling);
  const int fd = at.way.back()->fd;
  const FileResult<FileStatus> holder = fs_.StatOpen(fd);
  if (!holder) return {"", MeansAbsent(holder.error().code) ? 0 : holder.error().code, {at.path, holder.error().code}};
  FileResult<std::vector<std::string>> names = fs_.ListDirectoryAt(fd);
  if (!names) return {"", MeansAbsent(names.error().code) ? 0 : names.error().code, {exact}};
  const std::string folded(UpperCopy(spelling));
  std::vector<std::string> matches;
  for (std::string& name : *names) {
    if (name.size() == folded.size() && UpperCopy(name) == folded) matches.push_back(std::move(name));
  }
  std::sort(matches.begin(), matches.end());
  for (std::string& match : matches) {
    const FileResult<FileStatus> entry = fs_.LinkStatAt(fd, match);
    if (!entry) {
      if (MeansAbsent(entry.error().code)) continue;  // gone meanwhile
      return {"", entry.error().code};
    }
    if (!OthersMayWrite(*holder) || !PutThereByAStranger(*entry, *holder, fs_.UserId())) {
      return {std::move(match), 0, {}, *entry, true};
    }
  }
  return {"", 0, {exact}};
}

// A failure of a look that says nothing of the name: root refused by the
// host's own link protections (fs.protected_symlinks) on the way, or by a
// file system that squashes root. The spelling is kept as given and the
// walk, which follows no link by path, judges what is there.
bool NameCache::LeftToTheWalk(int error) { return (error == EACCES || error == EPERM) && fs_.UserId() == 0; }

// The entry of `spelling` in the directory `at` stands in: that spelling
// when an entry has it, else one in another letter case.
NameCache::NameLookup NameCache::FindName(Place& at, const std::string& spelling) {
  if (IsDotName(spelling) || at.unknown) return {spelling, 0};
  const std::string& dir = at.path;
  const std::string path = JoinPath(fs_.Syntax(), dir, spelling);
  // The way here leads to no directory: what a look by path would meet.
  if (at.failed == ENOENT) return {"", 0, {dir, ENOENT}};
  const FileResult<FileStatus> exact = at.failed != 0 ? FileResult<FileStatus>(FileErrorFrom(at.failed))
                                       : at.byPath    ? fs_.LinkStat(path)
                                                      : fs_.LinkStatAt(at.way.back()->fd, spelling);
  if (exact) return {spelling, 0, {}, *exact, true};
  if (LeftToTheWalk(exact.error().code)) return {spelling, 0};
  if (exact.error().code != ENOENT) {
    if (!MeansAbsent(exact.error().code)) return {"", exact.error().code};
    // The names on the way were found: what is no directory, or loops, is
    // the directory looked in.
    if (exact.error().code == ENOTDIR) return {"", 0, {dir, 0, true}};
    return {"", 0, {exact.error().code == ELOOP ? dir : path, exact.error().code}};
  }
  if (fs_.Syntax().caseInsensitiveNames) return {"", 0, {path}};  // the host has looked in every case
  if (at.byPath) return {"", 0, {path}};
  return FindOtherCase(at, spelling);
}

std::string NameCache::AbsenceText(const Absence& absence, bool file) const {
  const PathSyntax& syntax = fs_.Syntax();
  const std::string shown = FromCurrentDirectory(syntax, HostCurrentDirectory(), absence.step);
  if (absence.notADirectory) return shown + " is not a directory";
  if (absence.error != ENOENT) return shown + ": " + SystemErrorText(absence.error);
  if (file) return DirectoryOf(syntax, shown) + " holds no file of that name";
  return shown + " does not exist";
}

int NameCache::ResolveDirectory(const SpeltPath& path, std::size_t count, Place& at, bool& isDirectory,
                                Absence& absence, std::size_t& reached) {
  Start(path, at);
  reached = 0;
  if (count == 0) return Settle(at, isDirectory, absence);
  for (std::size_t i = 0; i < count; reached = ++i) {
    NameLookup name = FindName(at, path.spellings[i]);
    if (name.error != 0) return name.error;
    if (name.name.empty()) {
      absence = std::move(name.absence);
      return ENOENT;
    }
    const bool last = i + 1 == count;
    if (!last || !name.known || at.byPath) {
      Enter(at, name);
      continue;
    }
    // The directory's own entry, as it was looked at: a link is not
    // followed for this (the walk that opens the directory judges it
    // first).
    const FileKind kind = name.status.kind;
    Enter(at, name);
    reached = count;
    if (kind != FileKind::Directory && kind != FileKind::SymbolicLink) {
      absence = {at.path, 0, true};
      return ENOENT;
    }
    isDirectory = kind == FileKind::Directory;
    return 0;
  }
  return Settle(at, isDirectory, absence);
}

FileResult<FoundFile> NameCache::Find(std::string_view dosPath) {
  const FileError absent{FileErrorKind::NotFound, ENOENT};
  if (dosPath.find('\0') != std::string_view::npos) return absent;
  const SpeltPath path = Spell(dosPath);
  if (path.dos.components.empty() || path.dos.trailingSeparator) return absent;  // names no file
  const std::size_t last = path.dos.components.size() - 1;

  FoundFile found;
  Absence absence;
  Place at;
  std::size_t reached = 0;
  const int directory = ResolveDirectory(path, last, at, found.inDirectory, absence, reached);
  if (directory != 0) {
    FileError failed{directory == ENOENT ? FileErrorKind::NotFound : FileErrorKind::IoError, directory};
    if (directory == ENOENT) failed.detail = AbsenceText(absence, false);
    failed.shown = FromCurrentDirectory(fs_.Syntax(), HostCurrentDirectory(), SpeltFrom(path, at.path, reached, true));
    return failed;
  }
  found.dir = at.path;
  const NameLookup onDisk = FindName(at, path.spellings[last]);
  if (onDisk.error != 0) {
    FileError failed{FileErrorKind::IoError, onDisk.error};
    failed.shown = FromCurrentDirectory(fs_.Syntax(), HostCurrentDirectory(), SpeltFrom(path, at.path, last, true));
    return failed;
  }
  found.name = std::string(path.dos.components[last]);
  found.exists = !onDisk.name.empty();
  found.hostPath = JoinPath(fs_.Syntax(), found.dir, found.exists ? onDisk.name : found.name);
  found.shown = FromCurrentDirectory(fs_.Syntax(), HostCurrentDirectory(),
                                     JoinPath(fs_.Syntax(), found.dir, found.exists ? onDisk.name : path.spellings[last]));
  if (!found.exists) {
    const bool file = onDisk.absence.step == JoinPath(fs_.Syntax(), found.dir, path.spellings[last]);
    found.whyAbsent = AbsenceText(onDisk.absence, file);
  }
  return found;
}

std::string NameCache::HostPath(std::string_view dosPath) {
  const SpeltPath path = Spell(dosPath);
  Place at{path.start, {}};
  std::size_t found = 0;
  // A path holding a NUL byte is not looked up at all, and shown as given.
  const bool lookedUp = dosPath.find('\0') == std::string_view::npos;
  if (lookedUp) {
    Start(path, at);
    for (; found < path.spellings.size(); ++found) {
      const NameLookup name = FindName(at, path.spellings[found]);
      if (name.name.empty()) break;
      Enter(at, name);
    }
  }
  return SpeltFrom(path, std::move(at.path), found, lookedUp);
}

std::string NameCache::SpeltFrom(const SpeltPath& path, std::string dir, std::size_t from, bool lookedUp) const {
  const PathSyntax& syntax = fs_.Syntax();
  // What is not there is shown as the user typed it.
  for (std::size_t i = from; i < path.spellings.size(); ++i) {
    dir = JoinPath(syntax, dir, lookedUp ? std::string_view(path.spellings[i]) : path.dos.components[i]);
  }
  if (dir == ".") return path.dos.components.empty() ? "" : ".";
  if (path.dos.trailingSeparator && !IsSeparator(syntax, dir.back())) dir += syntax.separator;
  return dir;
}

}  // namespace welkor
