#include "files/safe_path.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "files/open_directory.h"
#include "process/process.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// Symbolic links followed on the way of one path, as the host allows.
constexpr int kMostPathLinks = 40;
// Permission bits of a directory that let its group or others add names
// (sticky or not), and of a file that lets anyone read it.
constexpr uint32_t kGroupOrOthersWrite = 0022;
constexpr uint32_t kOthersRead = 0004;

struct Walk {
  FileSystem& fs;
  uint32_t user;
  UnsafeLink* refused;
  int linksLeft = kMostPathLinks;
};

// The directories opened on the way, from where the walk started; the last
// is where it stands.
using Way = std::vector<DirectoryRef>;

// Where a walk ended: the directory it stands in (`name` empty) or the entry
// `name` in it.
struct Reached {
  Way way;
  std::string name;
  bool exists = false;
  FileStatus status;
};

std::string PathOf(const PathSyntax& syntax, const Reached& reached) {
  const std::string& dir = reached.way.back()->path;
  return reached.name.empty() ? dir : JoinPath(syntax, dir, reached.name);
}

// The directory above `path`, which has no links in it (or is relative to
// the current directory).
std::string ParentOf(const PathSyntax& syntax, const std::string& path) {
  if (path == "." || BaseNameOf(syntax, path) == "..") return JoinPath(syntax, path, "..");
  return DirectoryOf(syntax, path);
}

// The directory `name` in `dir`, opened relative to it; `path` is its host
// path.
FileResult<DirectoryRef> OpenBelow(FileSystem& fs, const DirectoryRef& dir, const std::string& name,
                                   std::string path) {
  const IoResult<int> fd = RetryInterrupted([&] { return fs.OpenDirectoryAt(dir->fd, name); });
  if (!fd.ok()) return FileErrorFrom(fd.error);
  auto below = std::make_shared<OpenDirectory>();
  below->fs = &fs;
  below->fd = fd.value;
  below->path = std::move(path);
  return below;
}

// The components of `path` after its root of `root` characters, empty ones
// left out.
std::vector<std::string_view> ComponentsOf(const PathSyntax& syntax, std::string_view path, std::size_t root) {
  std::vector<std::string_view> parts;
  for (std::size_t at = root; at < path.size();) {
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(syntax, path[end])) ++end;
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

// The way to the directory above the last of `way`: back along it, or,
// above where the walk started, by path (the only name resolved so).
FileResult<Way> StepUp(FileSystem& fs, Way way) {
  if (way.size() > 1) {
    way.pop_back();
    return way;
  }
  FileResult<DirectoryRef> parent = OpenDirectoryAt(fs, ParentOf(fs.Syntax(), way.back()->path));
  if (!parent) return parent.error();
  return Way{*parent};
}

FileResult<Reached> Follow(Walk& walk, Way way, std::string_view path);

// Where the symbolic link `part` of status `link`, in the last directory of
// `way`, leads, when the rule lets the walk follow it. A link that leads
// nowhere is reached as the link itself, not existing.
FileResult<Reached> ThroughLink(Walk& walk, const Way& way, const std::string& part, const FileStatus& link) {
  if (--walk.linksLeft < 0) return FileErrorFrom(ELOOP);
  const DirectoryRef& here = way.back();
  const IoResult<std::string> target = RetryInterrupted([&] { return walk.fs.ReadLinkAt(here->fd, part); });
  if (!target.ok()) return FileErrorFrom(target.error);
  FileResult<Reached> end = Follow(walk, way, target.value);
  const bool leadsNowhere = end ? !end->exists : end.error().code == ENOENT;
  if (leadsNowhere) return Reached{way, part, false, {}};
  if (!end) return end.error();
  if (!MayFollowLink(link, end->status, walk.user)) {
    const PathSyntax& syntax = walk.fs.Syntax();
    if (walk.refused != nullptr) {
      *walk.refused = {JoinPath(syntax, here->path, part), link.owner, PathOf(syntax, *end), end->status.owner};
    }
    return FileError{FileErrorKind::Unsafe, EACCES};
  }
  return end;
}

// Walks `path` from the last directory of `way` (from its root, when it has
// one), each component looked at in the directory opened before it.
FileResult<Reached> Follow(Walk& walk, Way way, std::string_view path) {
  FileSystem& fs = walk.fs;
  const PathSyntax& syntax = fs.Syntax();
  const std::size_t root = RootLength(syntax, path);
  const std::vector<std::string_view> parts = ComponentsOf(syntax, path, root);
  if (root > 0) {
    FileResult<DirectoryRef> top = OpenDirectoryAt(fs, std::string(path.substr(0, root)));
    if (!top) return top.error();
    way = {*top};
  }
  std::optional<FileStatus> status;  // of the last directory of `way`, when known
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string part(parts[i]);
    status.reset();
    if (part == ".") continue;
    if (part == "..") {
      FileResult<Way> up = StepUp(fs, std::move(way));
      if (!up) return up.error();
      way = std::move(*up);
      continue;
    }
    const DirectoryRef here = way.back();
    const IoResult<FileStatus> entry = LinkStatAtRetrying(fs, here->fd, part);
    if (!entry.ok()) {
      if (last && entry.error == ENOENT) return Reached{std::move(way), part, false, {}};
      return FileErrorFrom(entry.error);
    }
    if (entry.value.kind == FileKind::SymbolicLink) {
      FileResult<Reached> end = ThroughLink(walk, way, part, entry.value);
      if (!end) return end.error();
      if (last) return end;
      if (!end->exists) return FileError{FileErrorKind::NotFound, ENOENT};
      if (end->status.kind != FileKind::Directory) return FileError{FileErrorKind::NotFound, ENOTDIR};
      way = std::move(end->way);
      status = end->status;
    } else if (entry.value.kind == FileKind::Directory) {
      FileResult<DirectoryRef> below = OpenBelow(fs, here, part, JoinPath(syntax, here->path, part));
      if (!below) return below.error();
      way.push_back(*below);
      status = entry.value;
    } else {
      if (!last) return FileError{FileErrorKind::NotFound, ENOTDIR};
      return Reached{std::move(way), part, true, entry.value};
    }
  }
  if (!status) {
    const IoResult<FileStatus> here = StatOpenRetrying(fs, way.back()->fd);
    if (!here.ok()) return FileErrorFrom(here.error);
    status = here.value;
  }
  return Reached{std::move(way), "", true, *status};
}

// Where host path `path` leads, as the host itself follows links: a
// directory is opened by its path.
FileResult<FollowedPath> FollowByHost(FileSystem& fs, const std::string& path) {
  const IoResult<FileStatus> status = StatRetrying(fs, path);
  if (status.error == ENOENT) return FollowedPath{path, false, {}, nullptr, ""};
  if (!status.ok()) return FileErrorFrom(status.error);
  FollowedPath followed{path, true, status.value, nullptr, ""};
  if (status.value.kind == FileKind::Directory) {
    FileResult<DirectoryRef> dir = OpenDirectoryAt(fs, path);
    if (!dir) return dir.error();
    followed.dir = *dir;
  }
  return followed;
}

FileResult<FollowedPath> FollowFrom(FileSystem& fs, Way start, std::string_view path, UnsafeLink* refused) {
  Walk walk{fs, fs.UserId(), refused};
  FileResult<Reached> reached = Follow(walk, std::move(start), path);
  if (!reached) return reached.error();
  return FollowedPath{PathOf(fs.Syntax(), *reached), reached->exists, reached->status, reached->way.back(),
                      reached->name};
}

}  // namespace

FileResult<FollowedPath> FollowSafely(FileSystem& fs, std::string_view path, UnsafeLink* refused) {
  if (path.find('\0') != std::string_view::npos) return FileError{FileErrorKind::NotFound, ENOENT};
  if (!fs.HasOwners()) return FollowByHost(fs, std::string(path));  // the host follows its links itself
  Way start;
  if (RootLength(fs.Syntax(), path) == 0) {
    FileResult<DirectoryRef> current = OpenDirectoryAt(fs, ".");
    if (!current) return current.error();
    start.push_back(*current);
  }
  return FollowFrom(fs, std::move(start), path, refused);
}

FileResult<FollowedPath> FollowSafelyFrom(const DirectoryRef& start, std::string_view path, UnsafeLink* refused) {
  FileSystem& fs = *start->fs;
  if (path.find('\0') != std::string_view::npos) return FileError{FileErrorKind::NotFound, ENOENT};
  if (!fs.HasOwners()) return FollowByHost(fs, PathFrom(fs.Syntax(), start->path, path));
  return FollowFrom(fs, Way{start}, path, refused);
}

bool MayFollowLink(const FileStatus& link, const FileStatus& end, uint32_t user) {
  return link.owner == user || link.owner == 0 || link.owner == end.owner;
}

bool OthersMayAddNames(const FileStatus& dir) { return (dir.mode & kGroupOrOthersWrite) != 0; }

bool MayReadFile(const FileStatus& file, const FileStatus& dir, uint32_t user) {
  const bool othersAdd = OthersMayAddNames(dir);
  if (!othersAdd && (dir.owner == user || dir.owner == 0)) return true;
  if (!othersAdd && file.owner == dir.owner) return true;
  return file.links <= 1 || (file.mode & kOthersRead) != 0;
}

std::string OwnerText(uint32_t owner) {
  const std::string name = HostUserName(owner);
  const std::string number = std::to_string(owner);
  return name.empty() ? WholeText("user ") + number : name + " (" + number + ")";
}

}  // namespace welkor
