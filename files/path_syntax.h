#pragma once
// How a host spells the paths of its own files: what separates components,
// what a path may start with (a root, a drive, another machine's share), and
// whether the host's names ignore letter case. One value describes one kind
// of host; every file system says which it takes (FileSystem::Syntax()), so
// the rules of either kind can be tried on the in-memory one.
//
//               POSIX               Windows
//   separators  "/"                 "\" and "/", "\" written
//   roots       "/"                 "C:\", "\\server\share\", "\" (the
//                                   current drive's root)
//   relative    "A/B", "."          "A\B", "C:A" (from drive C:'s current
//                                   directory)
//   DOS "C:"    dropped             the host's drive C:
//   names       exact bytes         any letter case
//
// The functions below only look at text; none asks the host.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace welkor {

struct PathSyntax {
  // Written between two components of a host path.
  char separator = '/';
  // Every character that separates components of a host path, the written
  // one first.
  std::string_view separators = "/";
  // A drive letter and colon ("C:") at the start of a path names one of the
  // host's drives; without drives, a DOS path's drive prefix is dropped.
  bool drives = false;
  // Two separators, a machine and a share ("\\server\share") start a path
  // on another machine.
  bool shares = false;
  // The host finds its own names in any letter case.
  bool caseInsensitiveNames = false;
};

inline constexpr PathSyntax kPosixPaths{'/', "/", false, false, false};
inline constexpr PathSyntax kWindowsPaths{'\\', "\\/", true, true, true};

// The syntax of the host the program runs on.
const PathSyntax& HostPathSyntax();

// Whether `path` starts with a letter and a colon ("C:"), the drive prefix
// of DOS and Windows paths, whatever the host.
bool StartsWithDriveLetter(std::string_view path);

bool IsSeparator(const PathSyntax& syntax, char c);

// How many bytes at the start of `path` name another machine's share
// ("\\server\share", without the separator after it), on a host of `syntax`
// that has shares; 0 when the path does not start so (also "\\server"
// alone, or "\\server\" with no share after it).
std::size_t ShareLength(const PathSyntax& syntax, std::string_view path);

// How many bytes at the start of host path `path` are its root: "/" on
// POSIX; "C:\", "C:", "\\server\share\" (or "\\server\share" at the end) and
// "\" on Windows. 0 for a path relative to the current directory.
std::size_t RootLength(const PathSyntax& syntax, std::string_view path);

// A root that names the same directory from any current directory (not a
// drive's current directory "C:", nor the current drive's root "\").
bool IsFullRoot(const PathSyntax& syntax, std::string_view path);

// The host path of `name` inside host directory `dir`; "." is the current
// directory and is not written in front, nor is a separator after a root or
// after a drive ("C:" + "A" is "C:A").
std::string JoinPath(const PathSyntax& syntax, std::string_view dir, std::string_view name);

// The host directory that holds host path `path` ("." for a bare name; the
// root for a name just under it), and the last component.
std::string DirectoryOf(const PathSyntax& syntax, std::string_view path);
std::string_view BaseNameOf(const PathSyntax& syntax, std::string_view path);

// `target` as seen from directory `dir`: a path with a root as it stands,
// any other joined to `dir` (the target of a symbolic link).
std::string PathFrom(const PathSyntax& syntax, std::string_view dir, std::string_view target);

// The components of `path` after its root of `root` characters, empty ones
// left out: views into `path`.
std::vector<std::string_view> ComponentsOf(const PathSyntax& syntax, std::string_view path, std::size_t root);

// Each directory on the way from the root down to `path`, `path` last: for
// "/a/b", "/a" and "/a/b"; for "/" itself, "/".
std::vector<std::string> WayDown(const PathSyntax& syntax, std::string_view path);

// `path` made independent of the current directory `current` (a full path):
// a path that has a full root stays; a relative one ("." included) is put
// under `current`; on Windows, "\A" goes to the root of the current drive
// and "D:A" under the current directory when that is on drive D:, else under
// "D:\". An empty path stays empty.
std::string FromCurrentDirectory(const PathSyntax& syntax, std::string_view current, std::string_view path);

}  // namespace welkor
