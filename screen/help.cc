#include "screen/help.h"

#include <utility>
#include <vector>

#include "files/dos_path.h"
#include "files/input_file.h"
#include "files/name_cache.h"
#include "files/file_system.h"
#include "screen/runtime_error.h"
#include "screen/toolkit.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// Adds the components of `path` to `parts`, resolving "." and "..".
void AddComponents(const DosPath& path, std::vector<std::string_view>& parts) {
  for (std::string_view part : path.components) {
    if (part == ".") continue;
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();  // the root is its own parent
      continue;
    }
    parts.push_back(part);
  }
}

}  // namespace

HelpState::HelpState() : fileSystem(&HostFileSystem()) {}
HelpState::~HelpState() = default;
HelpState::HelpState(HelpState&&) noexcept = default;
HelpState& HelpState::operator=(HelpState&&) noexcept = default;

MaybeStop InitHelp(Toolkit& toolkit) {
  if (MaybeStop stop = OpenHelpFile(toolkit, toolkit.help.helpFile, toolkit.help.helpFileName)) {
    return stop;
  }
  return SaveHelpScreen(toolkit);
}

MaybeStop OpenHelpFile(Toolkit& toolkit, std::unique_ptr<InputFile>& file, std::string& name) {
  FileSystem& fs = *toolkit.help.fileSystem;
  name = ExpandPath(name, toolkit.help.currentDirectory, fs.Syntax());
  if (!FileExists(fs, name)) return std::nullopt;
  NameCache names(fs);
  FileResult<InputFile> opened = InputFile::Open(names, name);
  // What stands at the name now is no regular file, or one that the
  // safe-path rule refuses: not the file that passed the test, which is
  // gone; the run goes on without a help file.
  if (!opened && (opened.error().kind == FileErrorKind::NotRegularFile || opened.error().kind == FileErrorKind::Unsafe)) {
    return std::nullopt;
  }
  if (!opened) return RuntimeError(toolkit, DosErrorFromErrno(opened.error().code));
  file = std::make_unique<InputFile>(std::move(*opened));
  return std::nullopt;
}

std::string ExpandPath(std::string_view name, std::string_view currentDirectory, const PathSyntax& syntax) {
  const DosPath given = SplitDosPath(name, syntax);
  std::vector<std::string_view> parts;
  // Without a known current directory a relative name stays relative.
  std::string root = HostStart(syntax, given);
  if (!given.absolute) {
    const DosPath current = SplitDosPath(currentDirectory, syntax);
    root = current.absolute ? HostStart(syntax, current) : "";
    AddComponents(current, parts);
  }
  AddComponents(given, parts);

  std::string path(root);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) path += syntax.separator;
    path += parts[i];
  }
  path = UpperCopy(std::move(path));
  KeepFirst(path, kToolkitTextCapacity);
  return path;
}

bool FileExists(FileSystem& fs, std::string_view name) {
  name = ToolkitText(name);
  // An empty name never stands for the standard input, and on this host no
  // stand-in name is sure to be missing: it simply counts as missing.
  if (name.empty()) return false;
  NameCache names(fs);
  return CanOpenForReadWrite(names, name);
}

MaybeStop SaveHelpScreen(Toolkit& toolkit) {
  FullScreenWindow(toolkit);
  return PushScreen(toolkit);
}

}  // namespace welkor
