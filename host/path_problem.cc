#include "host/path_problem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "host/files.h"
#include "host/process.h"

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
std::optional<std::string> BrokenWay(const std::string& directory) {
  for (std::size_t end = 0; end != std::string::npos;) {
    end = directory.find('/', end + 1);
    const std::string step = directory.substr(0, end);
    if (step.empty()) continue;
    struct stat st {};
    if (stat(step.c_str(), &st) != 0) {
      return errno == ENOENT ? step + " does not exist" : WithReason(step, errno);
    }
    if (!S_ISDIR(st.st_mode)) return step + " is not a directory";
  }
  return std::nullopt;
}

// What stands in the way of the existing file `path` being used as a file.
std::optional<std::string> NotAFile(const std::string& path, const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return path + " is a directory";
  if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
  return std::nullopt;
}

// The host path of `dosPath`, from the root: a message may be read far from
// the directory the program ran in.
std::string AbsoluteHostPath(std::string_view dosPath) {
  std::string path = ResolveHostPath(dosPath);
  if (path.empty() || path.front() == '/') return path;
  std::string absolute = HostCurrentDirectory();
  if (absolute.back() != '/') absolute += '/';
  return path == "." ? absolute : absolute + path;
}

}  // namespace

std::string WhyNotReadable(std::string_view dosPath) {
  const std::string path = AbsoluteHostPath(dosPath);
  if (path.empty()) return "no file name was given";
  const SplitPath parts = Split(path);
  if (std::optional<std::string> broken = BrokenWay(parts.directory)) return *broken;
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    return errno == ENOENT ? parts.directory + " holds no file of that name" : WithReason(path, errno);
  }
  if (std::optional<std::string> notAFile = NotAFile(path, st)) return *notAFile;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return WithReason(path, errno);
  close(fd);
  return path + " could not be read";
}

std::string WhyNotWritable(std::string_view dosPath) {
  const std::string path = AbsoluteHostPath(dosPath);
  if (path.empty()) return "no file name was given";
  const SplitPath parts = Split(path);
  if (std::optional<std::string> broken = BrokenWay(parts.directory)) return *broken;
  struct stat st {};
  if (stat(path.c_str(), &st) == 0) {
    if (std::optional<std::string> notAFile = NotAFile(path, st)) return *notAFile;
    if ((st.st_mode & S_IWUSR) == 0) return path + " is read-only";
  }
  if (access(parts.directory.c_str(), W_OK | X_OK) != 0) return WithReason(parts.directory, errno);
  return "writing into " + parts.directory + " failed";
}

}  // namespace welkor
