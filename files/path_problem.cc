#include "files/path_problem.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "files/report_file.h"
#include "files/report_lock.h"
#include "files/safe_path.h"
#include "files/write_failure.h"
#include "process/process.h"
#include "process/system_error.h"

namespace welkor {
namespace {

std::string WithReason(const std::string& path, int error) { return path + ": " + SystemErrorText(error); }

// The first directory on the way down to `directory` that is missing or not
// a directory, or nothing when the whole way is there.
std::optional<std::string> BrokenWay(FileSystem& fs, const std::string& directory) {
  for (const std::string& step : WayDown(fs.Syntax(), directory)) {
    const IoResult<FileStatus> status = fs.Stat(step);
    if (!status.ok()) return status.error == ENOENT ? step + " does not exist" : WithReason(step, status.error);
    if (status.value.kind != FileKind::Directory) return step + " is not a directory";
  }
  return std::nullopt;
}

// What the rule refuses on the way to `path`.
std::optional<std::string> UnsafeWay(NameCache& names, const std::string& path) {
  const FileResult<FollowedPath> way = FollowSafely(names, path);
  if (way || way.error().kind != FileErrorKind::Unsafe || way.error().detail.empty()) return std::nullopt;
  return way.error().detail;
}

// The lock file in `directory` that a run may not take (MayBeLock).
std::optional<std::string> RefusedLock(FileSystem& fs, const std::string& directory) {
  const std::string lock = JoinPath(fs.Syntax(), directory, kReportLockName);
  const IoResult<FileStatus> entry = fs.LinkStat(lock);
  const IoResult<FileStatus> holder = fs.Stat(directory);
  if (!entry.ok() || !holder.ok() || MayBeLock(entry.value, holder.value, fs.UserId())) return std::nullopt;
  return LockRefusalText(lock, entry.value);
}

// What stands in the way of the existing file `path` being used as a file.
std::optional<std::string> NotAFile(const std::string& path, const FileStatus& status) {
  std::string text = NotAFileText(path, status.kind);
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

std::string ShownHostPath(NameCache& names, std::string_view dosPath) {
  return FromCurrentDirectory(names.fileSystem().Syntax(), HostCurrentDirectory(), names.HostPath(dosPath));
}

std::string NotAFileText(const std::string& path, FileKind kind) {
  if (kind == FileKind::Directory) return path + " is a directory";
  if (kind != FileKind::Regular) return path + " is not a regular file";
  return {};
}

std::string ReadOnlyText(const std::string& path) { return path + " is read-only"; }

std::string NoSuchNameText(NameCache& names, std::string_view dosPath) {
  return DirectoryOf(names.fileSystem().Syntax(), ShownHostPath(names, dosPath)) + " holds no file of that name";
}

std::string WhyNotReadable(NameCache& names, std::string_view dosPath, const FileError& met) {
  if (!met.detail.empty()) return met.detail;
  const std::string path = ShownHostPath(names, dosPath);
  if (path.empty()) return "no file name was given";
  if (met.code == 0) return path + " could not be read";
  return WithReason(path, met.code);
}

std::optional<std::string> WhyUnsafeToRead(NameCache& names, std::string_view dosPath) {
  FileSystem& fs = names.fileSystem();
  if (!fs.HasOwners()) return std::nullopt;
  const std::string path = ShownHostPath(names, dosPath);
  if (path.empty()) return std::nullopt;
  return UnsafeWay(names, path);
}

std::string WhyNotWritable(NameCache& names, std::string_view dosPath, int failure, int placingError) {
  FileSystem& fs = names.fileSystem();
  const std::string path = ShownHostPath(names, dosPath);
  if (path.empty()) return "no file name was given";
  const std::string directory = DirectoryOf(fs.Syntax(), path);
  if (failure == ETIMEDOUT) {
    return JoinPath(fs.Syntax(), directory, kReportLockName) + " is held by another run, which has not let go of it in " +
           std::to_string(kMostLockWaitMs / 60000) + " minutes";
  }
  if (std::optional<std::string> held = HeldByAnotherProgram(fs, directory, path, failure)) return *held;
  if (failure != 0 && !MeansAbsent(failure) && failure != EEXIST) return WithReason(path, failure);
  if (std::optional<std::string> broken = BrokenWay(fs, directory)) return *broken;
  if (std::optional<std::string> unsafe = UnsafeWay(names, directory)) return *unsafe;
  if (std::optional<std::string> lock = RefusedLock(fs, directory)) return *lock;
  if (std::optional<std::string> unsafe = UnsafeWay(names, path)) return *unsafe;
  const IoResult<FileStatus> status = fs.Stat(path);
  if (status.ok()) {
    if (std::optional<std::string> notAFile = NotAFile(path, status.value)) return *notAFile;
    if ((status.value.mode & kOwnerWrite) == 0) return ReadOnlyText(path);
  }
  if (const int error = fs.Access(directory, kMayWrite | kMaySearch)) return WithReason(directory, error);
  return UnexplainedWriteFailure(directory, path, placingError);
}

}  // namespace welkor
