#pragma once
// The host's own words for a report, or the lock of the reports, that could
// not be written, where the host tells more than the file system's errno
// value does (path_problem.h asks these first and last).

#include <optional>
#include <string>

#include "files/file_system.h"

namespace welkor {

// Why a report at host path `path` in `directory` could not be written when
// `failure` says another program holds a file open (on Windows a sharing or
// lock violation): the lock of the reports, when it is the one held, or the
// report itself, with the system's words. Nothing on POSIX, where no open
// file keeps another from being written.
std::optional<std::string> HeldByAnotherProgram(FileSystem& fs, const std::string& directory,
                                                const std::string& path, int failure);

// The last word when nothing on the disk tells why writing into `directory`
// failed: "writing into DIRECTORY failed"; on Windows, when the step that put
// the report at `path` in place met `placingError`, that error in the
// system's words.
std::string UnexplainedWriteFailure(const std::string& directory, const std::string& path, int placingError);

}  // namespace welkor
