#pragma once
// DOS-style paths and how they name host files.
//
// "\" and "/" both separate components; empty components are left out. A
// leading drive prefix such as "C:" is dropped ("C:\FIDO" is "/FIDO",
// "C:FIDO" is "FIDO" in the current directory). Names are compared without
// regard to letter case by folding a to z to A to Z; other bytes stay.

#include <string>
#include <string_view>
#include <vector>

namespace welkor {

bool IsPathSeparator(char c);

// `path` without a leading drive prefix such as "C:".
std::string_view WithoutDrive(std::string_view path);

struct DosPath {
  bool absolute = false;           // starts with a separator
  bool trailingSeparator = false;  // ends with one
  std::vector<std::string_view> components;
};

// Splits `path` (which must outlive the result) after dropping a drive prefix.
DosPath SplitDosPath(std::string_view path);

// The directory part and the file name of a path to a file: "C:\A\B.TXT"
// gives "\A\" and "B.TXT". The name is empty when the path ends with a
// separator or is empty.
struct DosFileName {
  std::string_view directory;
  std::string_view name;
};
DosFileName SplitFileName(std::string_view path);

// `name` with a to z folded to A to Z.
std::string FoldCase(std::string_view name);

// The host path of `name` inside host directory `dir`; "." is the current
// directory and is not written in front.
std::string JoinHostPath(const std::string& dir, std::string_view name);

// The host directory that holds host path `path` ("." for a bare name).
std::string HostDirectoryOf(const std::string& path);

}  // namespace welkor
