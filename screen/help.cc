#include "screen/help.h"

#include <cerrno>
#include <utility>
#include <vector>

#include "host/process.h"
#include "screen/runtime_error.h"
#include "screen/toolkit.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// Adds the components of `path` to `parts`, resolving "." and "..".
void AddComponents(std::string_view path, std::vector<std::string_view>& parts) {
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !IsPathSeparator(path[end])) ++end;
    const std::string_view part = path.substr(0, end);
    path.remove_prefix(end < path.size() ? end + 1 : end);
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // the root is its own parent
      continue;
    }
    parts.push_back(part);
  }
}

}  // namespace

MaybeStop InitHelp(Toolkit& toolkit) {
  if (MaybeStop stop = OpenHelpFile(toolkit, toolkit.help.helpFile, toolkit.help.helpFileName)) {
    return stop;
  }
  return SaveHelpScreen(toolkit);
}

MaybeStop OpenHelpFile(Toolkit& toolkit, std::optional<InputFile>& file, CountedString& name) {
  const std::string& given = toolkit.help.currentDirectory;
  name = ExpandPath(name, given.empty() ? HostCurrentDirectory() : given);
  if (!FileExists(name)) return std::nullopt;
  errno = 0;
  std::optional<InputFile> opened = InputFile::Open(name);
  const int error = errno;  // before anything else can change it
  if (!opened) return RuntimeError(toolkit, DosErrorFromErrno(error));
  file = std::move(opened);
  return std::nullopt;
}

CountedString ExpandPath(std::string_view name, std::string_view currentDirectory) {
  name = WithoutDrive(name);
  std::vector<std::string_view> parts;
  // Without a known current directory a relative name stays relative.
  bool rooted = true;
  if (name.empty() || !IsPathSeparator(name.front())) {
    rooted = !currentDirectory.empty() && IsPathSeparator(currentDirectory.front());
    AddComponents(currentDirectory, parts);
  }
  AddComponents(name, parts);

  CountedString path;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (rooted || i > 0) path += '/';
    path += parts[i];
  }
  if (path.empty() && rooted) path.push_back('/');
  path = UpperCopy(std::move(path));
  KeepFirst(path, kToolkitTextCapacity);
  return path;
}

bool FileExists(std::string_view name) {
  name = ToolkitText(name);
  // An empty name never stands for the standard input, and on this host no
  // stand-in name is sure to be missing: it simply counts as missing.
  if (name.empty()) return false;
  return CanOpenForReadWrite(name);
}

MaybeStop SaveHelpScreen(Toolkit& toolkit) {
  FullScreenWindow(toolkit);
  return PushScreen(toolkit);
}

}  // namespace welkor
