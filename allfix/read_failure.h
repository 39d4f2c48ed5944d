#pragma once
// A failure to read one of Allfix's files for another reason than its
// absence: the run ends with it before it publishes a report. It is a
// FileError whose `path` is the file's name ("FAREAS.IDX", ...), `code` its
// errno value and `detail` why, when the errno value's own text does not
// tell.

#include <string>
#include <string_view>
#include <utility>

#include "files/file_system.h"

namespace welkor {

// A read of `fileName` that failed with `error`.
inline FileError AllfixReadError(std::string_view fileName, int error, std::string reason = {}) {
  return FileError{FileErrorKind::IoError, error, std::move(reason), std::string(fileName)};
}

// `error`, met opening `fileName`, named by it.
inline FileError AllfixReadError(std::string_view fileName, FileError error) {
  error.path = std::string(fileName);
  return error;
}

}  // namespace welkor
