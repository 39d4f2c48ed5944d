#include "files/dos_path.h"

namespace welkor {

bool IsPathSeparator(char c) { return c == '\\' || c == '/'; }

std::string_view WithoutDrive(std::string_view path) {
  const char drive = path.empty() ? '\0' : path[0];
  const bool letter = (drive >= 'a' && drive <= 'z') || (drive >= 'A' && drive <= 'Z');
  if (path.size() >= 2 && letter && path[1] == ':') path.remove_prefix(2);
  return path;
}

DosPath SplitDosPath(std::string_view path) {
  DosPath result;
  path = WithoutDrive(path);
  result.absolute = !path.empty() && IsPathSeparator(path.front());
  result.trailingSeparator = !path.empty() && IsPathSeparator(path.back());
  std::size_t start = 0;
  while (start < path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    if (end > start) result.components.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

DosFileName SplitFileName(std::string_view path) {
  path = WithoutDrive(path);
  std::size_t cut = path.size();
  while (cut > 0 && !IsPathSeparator(path[cut - 1])) --cut;
  return {path.substr(0, cut), path.substr(cut)};
}

std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return folded;
}

std::string JoinHostPath(const std::string& dir, std::string_view name) {
  if (dir == "." || dir.empty()) return std::string(name);
  std::string path = dir;
  if (path.back() != '/') path += '/';
  path += name;
  return path;
}

std::string HostDirectoryOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace welkor
