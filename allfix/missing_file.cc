/*
 * Turns the failure met on opening an Allfix file into one line of text that a sysop can act on.
 * The errno value and the failure's kind pick the wording, and DOS paths become host paths through
 * the NameCache. What these two do not settle goes to WhyNotReadable.
 */
#include "allfix/missing_file.h"

#include <cerrno>
#include <cstring>

#include "files/path_problem.h"
#include "files/path_syntax.h"
#include "process/process.h"
#include "process/system_error.h"

namespace welkor {

std::string HostDirectoryText(NameCache& names, std::string_view directory) {
  const PathSyntax& syntax = names.fileSystem().Syntax();
  // A name after the directory is not looked for; it stays as given and
  // leaves the directory before it.
  const std::string path = names.HostPath(std::string(directory) + "X");
  return DirectoryOf(syntax, FromCurrentDirectory(syntax, HostCurrentDirectory(), path));
}

std::string WhyAllfixFileMissing(NameCache& names, std::string_view directory, std::string_view fileName,
                                 const FileError& met) {
  const std::string dosPath = std::string(directory) + std::string(fileName);
  // ENOTDIR means that a part of the path before the name is no directory, so both codes point the
  // sysop at the directory.
  if (met.code == ENOENT || met.code == ENOTDIR) {
    return std::string(fileName) + " not found in " + HostDirectoryText(names, directory);
  }
  // A refusal counts here only when its kind is NotFound; with another kind it falls through to
  // WhyNotReadable.
  if (met.kind == FileErrorKind::NotFound && (met.code == EACCES || met.code == EPERM)) {
    const PathSyntax& syntax = names.fileSystem().Syntax();
    return FromCurrentDirectory(syntax, HostCurrentDirectory(), names.HostPath(dosPath)) + ": " +
           SystemErrorText(met.code);
  }
  return WhyNotReadable(names, dosPath, met);
}

}  // namespace welkor
