#pragma once
// DOS-style paths and how they name host files.
//
// "\" and "/" both separate components; empty components are left out. A
// leading drive prefix such as "C:" is kept apart from the rest: on a host
// without drives (path_syntax.h) it is dropped ("C:\FIDO" is "/FIDO",
// "C:FIDO" is "FIDO" in the current directory). Names are compared without
// regard to letter case by folding a to z to A to Z; other bytes stay.

#include <string>
#include <string_view>
#include <vector>

#include "files/path_syntax.h"

namespace welkor {

bool IsPathSeparator(char c);

struct DosPath {
  std::string_view drive;          // "C:" when the path starts with a drive prefix
  std::string_view share;          // "\\server\share" on a host that has shares
  bool absolute = false;           // starts with a separator (after the drive)
  bool trailingSeparator = false;  // ends with one
  std::vector<std::string_view> components;
};

// Splits `path` (which must outlive the result) as a host of `syntax` reads
// it.
DosPath SplitDosPath(std::string_view path, const PathSyntax& syntax);

// The host directory that the components of `path` start from: "/" or "."
// on POSIX; the drive's root "C:\" or its current directory "C:", the share
// "\\server\share\", "\" or "." on Windows.
std::string HostStart(const PathSyntax& syntax, const DosPath& path);

// The directory part and the file name of a path to a file: "C:\A\B.TXT"
// gives "C:\A\" and "B.TXT", "C:B.TXT" gives "C:" and "B.TXT". The name is
// empty when the path ends with a separator or is empty.
struct DosFileName {
  std::string_view directory;
  std::string_view name;
};
DosFileName SplitFileName(std::string_view path);

}  // namespace welkor
