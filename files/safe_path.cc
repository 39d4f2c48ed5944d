#include "files/safe_path.h"

#include <cerrno>
#include <optional>
#include <vector>

#include "process/process.h"

namespace welkor {
namespace {

// Symbolic links followed on the way of one path, as the host allows.
constexpr int kMostLinks = 40;
// Permission bits of a directory that let its group or others add names
// (sticky or not), and of a file that lets anyone read it.
constexpr uint32_t kGroupOrOthersWrite = 0022;
constexpr uint32_t kOthersRead = 0004;

struct Walk {
  FileSystem& fs;
  uint32_t user;
  UnsafeLink* refused;
  int linksLeft = kMostLinks;
};

// The directory above `path`, which has no links in it (or is relative to
// the current directory).
std::string ParentOf(const PathSyntax& syntax, const std::string& path) {
  if (path == "." || BaseNameOf(syntax, path) == "..") return JoinPath(syntax, path, "..");
  return DirectoryOf(syntax, path);
}

FileResult<FollowedPath> Follow(Walk& walk, std::string_view path) {
  FileSystem& fs = walk.fs;
  const PathSyntax& syntax = fs.Syntax();
  const std::size_t root = RootLength(syntax, path);
  std::vector<std::string_view> parts;
  for (std::size_t at = root; at < path.size();) {
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(syntax, path[end])) ++end;
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  std::string current = root > 0 ? std::string(path.substr(0, root)) : ".";
  std::optional<FileStatus> status;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string_view part = parts[i];
    if (part == "." || part == "..") {
      if (part == "..") current = ParentOf(syntax, current);
      status.reset();
      continue;
    }
    const std::string next = JoinPath(syntax, current, part);
    const IoResult<FileStatus> entry = LinkStatRetrying(fs, next);
    if (!entry.ok()) {
      if (last && entry.error == ENOENT) return FollowedPath{next, false, {}};
      return FileErrorFrom(entry.error);
    }
    if (entry.value.kind != FileKind::SymbolicLink) {
      if (!last && entry.value.kind != FileKind::Directory) return FileError{FileErrorKind::NotFound, ENOTDIR};
      current = next;
      status = entry.value;
      continue;
    }
    if (--walk.linksLeft < 0) return FileErrorFrom(ELOOP);
    const IoResult<std::string> target = RetryInterrupted([&] { return fs.ReadLink(next); });
    if (!target.ok()) return FileErrorFrom(target.error);
    FileResult<FollowedPath> end = Follow(walk, PathFrom(syntax, current, target.value));
    const bool leadsNowhere = end ? !end->exists : end.error().code == ENOENT;
    if (leadsNowhere) {
      if (last) return FollowedPath{next, false, {}};
      return FileError{FileErrorKind::NotFound, ENOENT};
    }
    if (!end) return end.error();
    if (!MayFollowLink(entry.value, end->status, walk.user)) {
      if (walk.refused != nullptr) *walk.refused = {next, entry.value.owner, end->path, end->status.owner};
      return FileError{FileErrorKind::Unsafe, EACCES};
    }
    if (!last && end->status.kind != FileKind::Directory) return FileError{FileErrorKind::NotFound, ENOTDIR};
    current = std::move(end->path);
    status = end->status;
  }
  if (!status) {
    const IoResult<FileStatus> here = StatRetrying(fs, current);
    if (!here.ok()) return FileErrorFrom(here.error);
    status = here.value;
  }
  return FollowedPath{current, true, *status};
}

}  // namespace

FileResult<FollowedPath> FollowSafely(FileSystem& fs, std::string_view path, UnsafeLink* refused) {
  if (path.find('\0') != std::string_view::npos) return FileError{FileErrorKind::NotFound, ENOENT};
  if (!fs.HasOwners()) {
    // The host follows its links itself.
    const IoResult<FileStatus> status = StatRetrying(fs, std::string(path));
    if (status.error == ENOENT) return FollowedPath{std::string(path), false, {}};
    if (!status.ok()) return FileErrorFrom(status.error);
    return FollowedPath{std::string(path), true, status.value};
  }
  Walk walk{fs, fs.UserId(), refused};
  return Follow(walk, path);
}

bool MayFollowLink(const FileStatus& link, const FileStatus& end, uint32_t user) {
  return link.owner == user || link.owner == 0 || link.owner == end.owner;
}

bool MayReadFile(const FileStatus& file, const FileStatus& dir, uint32_t user) {
  const bool othersAdd = (dir.mode & kGroupOrOthersWrite) != 0;
  if (!othersAdd && (dir.owner == user || dir.owner == 0)) return true;
  if (!othersAdd && file.owner == dir.owner) return true;
  return file.links <= 1 || (file.mode & kOthersRead) != 0;
}

std::string OwnerText(uint32_t owner) {
  const std::string name = HostUserName(owner);
  const std::string number = std::to_string(owner);
  return name.empty() ? "user " + number : name + " (" + number + ")";
}

}  // namespace welkor
