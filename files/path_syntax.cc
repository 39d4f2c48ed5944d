/*
 * Takes host paths apart and puts them together as plain text, by the rules of the given
 * PathSyntax. RootLength decides where the root ends, and finding the directory or base name and
 * making a path absolute build on that length. A returned string_view points into the caller's
 * text, which must outlive it.
 */
#include "files/path_syntax.h"

#include "textutil/strings.h"

namespace welkor {
namespace {

// Whether `path` starts with a drive letter and colon that names a drive.
bool StartsWithDrive(const PathSyntax& syntax, std::string_view path) {
  return syntax.drives && StartsWithDriveLetter(path);
}

std::string Separator(const PathSyntax& syntax) { return std::string(1, syntax.separator); }

}  // namespace

bool StartsWithDriveLetter(std::string_view path) {
  const char c = path.empty() ? '\0' : path[0];
  const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
  return letter && path.size() >= 2 && path[1] == ':';
}

bool IsSeparator(const PathSyntax& syntax, char c) { return syntax.separators.find(c) != std::string_view::npos; }

std::size_t RootLength(const PathSyntax& syntax, std::string_view path) {
  const auto separatorAt = [&](std::size_t at) { return at < path.size() && IsSeparator(syntax, path[at]); };
  if (StartsWithDrive(syntax, path)) return separatorAt(2) ? 3 : 2;
  if (!separatorAt(0)) return 0;
  // Tried before the single root, since a share also starts with a separator: "\\srv\pub\x" has a
  // share of 9 bytes and a root of 10.
  if (const std::size_t share = ShareLength(syntax, path)) return separatorAt(share) ? share + 1 : share;
  return 1;
}

std::size_t ShareLength(const PathSyntax& syntax, std::string_view path) {
  const auto separatorAt = [&](std::size_t at) { return at < path.size() && IsSeparator(syntax, path[at]); };
  if (!syntax.shares || !separatorAt(0) || !separatorAt(1) || path.size() <= 2 || separatorAt(2)) return 0;
  // The machine, then the share.
  std::size_t at = 2;
  while (at < path.size() && !separatorAt(at)) ++at;
  // Refuses both "\\srv", where `at` is already the end, and "\\srv\" with nothing after the
  // separator.
  if (at + 1 >= path.size() || separatorAt(at + 1)) return 0;
  ++at;
  while (at < path.size() && !separatorAt(at)) ++at;
  return at;
}

bool IsFullRoot(const PathSyntax& syntax, std::string_view path) {
  const std::size_t root = RootLength(syntax, path);
  if (root == 0) return false;
  if (StartsWithDrive(syntax, path)) return root == 3;
  return root > 1 || !syntax.drives;  // "\" alone is the current drive's
}

std::string JoinPath(const PathSyntax& syntax, std::string_view dir, std::string_view name) {
  if (dir.empty() || dir == ".") return std::string(name);
  std::string path(dir);
  // A separator after "C:" would turn the drive's current directory into its root.
  const bool bareDrive = StartsWithDrive(syntax, dir) && dir.size() == 2;
  if (!IsSeparator(syntax, path.back()) && !bareDrive) path += syntax.separator;
  path += name;
  return path;
}

namespace {

// The position of the last separator after the root, or npos.
std::size_t LastSeparator(const PathSyntax& syntax, std::string_view path, std::size_t root) {
  // `at` stays one above the index looked at, so the unsigned count stops at a root of 0 without
  // wrapping.
  for (std::size_t at = path.size(); at > root; --at) {
    if (IsSeparator(syntax, path[at - 1])) return at - 1;
  }
  return std::string_view::npos;
}

}  // namespace

// Only separators after the root count: "/a/b" gives "/a", "/a" gives "/", and "/a/b/" gives
// "/a/b" with an empty base name.
std::string DirectoryOf(const PathSyntax& syntax, std::string_view path) {
  const std::size_t root = RootLength(syntax, path);
  const std::size_t last = LastSeparator(syntax, path, root);
  if (last == std::string_view::npos) return root > 0 ? std::string(path.substr(0, root)) : ".";
  return std::string(path.substr(0, last));
}

std::string_view BaseNameOf(const PathSyntax& syntax, std::string_view path) {
  const std::size_t root = RootLength(syntax, path);
  const std::size_t last = LastSeparator(syntax, path, root);
  return path.substr(last == std::string_view::npos ? root : last + 1);
}

std::string PathFrom(const PathSyntax& syntax, std::string_view dir, std::string_view target) {
  // Any root will do, not just a full one: on Windows "C:A" and "\A" are not joined either.
  if (RootLength(syntax, target) > 0) return std::string(target);
  return JoinPath(syntax, dir, target);
}

std::vector<std::string_view> ComponentsOf(const PathSyntax& syntax, std::string_view path, std::size_t root) {
  std::vector<std::string_view> parts;
  for (std::size_t at = root; at < path.size();) {
    std::size_t end = at;
    while (end < path.size() && !IsSeparator(syntax, path[end])) ++end;
    // Skips the empty piece between doubled separators: "/a//b/" gives "a" and "b". "." and ".."
    // are kept like other names.
    if (end > at) parts.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

std::vector<std::string> WayDown(const PathSyntax& syntax, std::string_view path) {
  std::vector<std::string> way;
  const std::size_t root = RootLength(syntax, path);
  // Starting after the root keeps the separators inside a share from counting as steps.
  for (std::size_t at = root > 0 ? root : 1; at < path.size(); ++at) {
    if (IsSeparator(syntax, path[at])) way.emplace_back(path.substr(0, at));
  }
  if (!path.empty()) way.emplace_back(path);
  return way;
}

std::string FromCurrentDirectory(const PathSyntax& syntax, std::string_view current, std::string_view path) {
  if (path.empty() || IsFullRoot(syntax, path)) return std::string(path);
  const std::size_t root = RootLength(syntax, path);
  // Only a syntax with drives gets here with root 1, as "/" has returned above. From "C:\work",
  // "\A" becomes "C:\A".
  if (root == 1) {
    // The root of the current directory's drive.
    std::string_view base = current.substr(0, RootLength(syntax, current));
    if (StartsWithDrive(syntax, base)) base = base.substr(0, 2);
    if (!base.empty() && IsSeparator(syntax, base.back())) base.remove_suffix(1);
    return std::string(base) + std::string(path);
  }
  std::string absolute(current);
  if (root == 2) {  // a drive's current directory
    // From "C:\work", "D:A" becomes "D:\A"; from "d:\work" it becomes "d:\work\A".
    const bool sameDrive = StartsWithDrive(syntax, current) && UpperChar(current[0]) == UpperChar(path[0]);
    if (!sameDrive) absolute = std::string(path.substr(0, 2)) + Separator(syntax);
    path.remove_prefix(2);
  }
  if (absolute.empty() || !IsSeparator(syntax, absolute.back())) absolute += syntax.separator;
  // "." gives the directory with a trailing separator, as does a bare "D:", whose rest is empty.
  return path == "." ? absolute : absolute + std::string(path);
}

}  // namespace welkor
