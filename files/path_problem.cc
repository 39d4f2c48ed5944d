/*
 * Turns a failure already met into the sentence a user reads. WhyNotReadable and WhyNotWritable
 * prefer the detail that came with the failure; without one they derive the host path from the DOS
 * path and explain the errno value, WhyNotWritable through WriteFailureText.
 */
#include "files/path_problem.h"

#include <cerrno>
#include <optional>

#include "files/write_failure.h"
#include "process/process.h"
#include "process/system_error.h"

namespace welkor {
namespace {

std::string WithReason(const std::string& path, int error) { return path + ": " + SystemErrorText(error); }

}  // namespace

// An empty host path stays empty here, which WhyNotReadable and WriteFailureText tell as a missing
// file name.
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
  // Code 0 carries no errno value to put into words.
  if (met.code == 0) return path + " could not be read";
  return WithReason(path, met.code);
}

std::string WriteFailureText(const PathSyntax& syntax, const std::string& path, int failure, bool inDirectory,
                             int placingError) {
  if (path.empty()) return "no file name was given";
  const std::string directory = DirectoryOf(syntax, path);
  if (std::optional<std::string> held = HeldByAnotherProgram(path, failure, false)) return *held;
  // MeansAbsent has to cover EACCES and EPERM, since the directory's case below is reached only by
  // what this line lets through.
  if (failure != 0 && !MeansAbsent(failure) && failure != EEXIST) return WithReason(path, failure);
  if (inDirectory && (failure == EACCES || failure == EPERM)) return WithReason(directory, failure);
  return UnexplainedWriteFailure(directory, path, placingError);
}

std::string WhyNotWritable(NameCache& names, std::string_view dosPath, const FileError& met, int placingError) {
  if (!met.detail.empty()) return met.detail;
  // inDirectory is false, so a bare EACCES is not laid on the directory here; only a detail can do
  // that.
  return WriteFailureText(names.fileSystem().Syntax(), ShownHostPath(names, dosPath), met.code, false, placingError);
}

}  // namespace welkor
