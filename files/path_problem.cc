#include "files/path_problem.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "process/process.h"

namespace welkor {
namespace {

std::string WithReason(const std::string& path, int error) {
  return path + ": " + std::strerror(error);
}

// The directory part of a host path and the name after it.
struct SplitPath {
  std::string directory;  // "." for a name without a directory
  std::string name;
};

SplitPath Split(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The first directory on the way down to `directory` that is missing or not
// a directory, or nothing when the whole way is there.
std::optional<std::string> BrokenWay(FileSystem& fs, const std::string& directory) {
  for (std::size_t end = 0; end != std::string::npos;) {
    end = directory.find('/', end + 1);
    const std::string step = directory.substr(0, end);
    if (step.empty()) continue;
    const IoResult<FileStatus> status = StatRetrying(fs, step);
    if (!status.ok()) return status.error == ENOENT ? step + " does not exist" : WithReason(step, status.error);
    if (status.value.kind != FileKind::Directory) return step + " is not a directory";
  }
  return std::nullopt;
}

// What stands in the way of the existing file `path` being used as a file.
std::optional<std::string> NotAFile(const std::string& path, const FileStatus& status) {
  if (status.kind == FileKind::Directory) return path + " is a directory";
  if (status.kind != FileKind::Regular) return path + " is not a regular file";
  return std::nullopt;
}

// The host path of `dosPath`, from the root: a message may be read far from
// the directory the program ran in.
std::string AbsoluteHostPath(NameCache& names, std::string_view dosPath) {
  std::string path = names.HostPath(dosPath);
  if (path.empty() || path.front() == '/') return path;
  std::string absolute = HostCurrentDirectory();
  if (absolute.back() != '/') absolute += '/';
  return path == "." ? absolute : absolute + path;
}

}  // namespace

std::string WhyNotReadable(NameCache& names, std::string_view dosPath) {
  FileSystem& fs = names.fileSystem();
  const std::string path = AbsoluteHostPath(names, dosPath);
  if (path.empty()) return "no file name was given";
  const SplitPath parts = Split(path);
  if (std::optional<std::string> broken = BrokenWay(fs, parts.directory)) return *broken;
  const IoResult<FileStatus> status = StatRetrying(fs, path);
  if (!status.ok()) {
    return status.error == ENOENT ? parts.directory + " holds no file of that name" : WithReason(path, status.error);
  }
  if (std::optional<std::string> notAFile = NotAFile(path, status.value)) return *notAFile;
  const IoResult<int> fd = OpenRetrying(fs, path, false);
  if (!fd.ok()) return WithReason(path, fd.error);
  fs.Close(fd.value);
  return path + " could not be read";
}

std::string WhyNotWritable(NameCache& names, std::string_view dosPath) {
  FileSystem& fs = names.fileSystem();
  const std::string path = AbsoluteHostPath(names, dosPath);
  if (path.empty()) return "no file name was given";
  const SplitPath parts = Split(path);
  if (std::optional<std::string> broken = BrokenWay(fs, parts.directory)) return *broken;
  const IoResult<FileStatus> link = LinkStatRetrying(fs, path);
  if (link.ok() && link.value.kind == FileKind::SymbolicLink && link.value.owner != fs.UserId()) {
    const IoResult<FileStatus> directory = StatRetrying(fs, parts.directory);
    if (!directory.ok() || directory.value.owner != link.value.owner) {
      return path + " is a symbolic link of another user";
    }
  }
  const IoResult<FileStatus> status = StatRetrying(fs, path);
  if (status.ok()) {
    if (std::optional<std::string> notAFile = NotAFile(path, status.value)) return *notAFile;
    if ((status.value.mode & 0200) == 0) return path + " is read-only";
  }
  if (const int error = fs.Access(parts.directory, W_OK | X_OK)) return WithReason(parts.directory, error);
  return "writing into " + parts.directory + " failed";
}

}  // namespace welkor
