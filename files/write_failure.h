#pragma once
// The host's own words for a report, or the lock of the reports, that could
// not be written, where the host tells more than the file system's errno
// value does (path_problem.h asks these first and last). They look at
// nothing: the failure tells them all.

#include <optional>
#include <string>

namespace welkor {

// Why the file at host path `path` (a report, or the lock of the reports
// when `isLock`) could not be written when `failure` says another program
// holds it open (on Windows a sharing or lock violation), with the system's
// words. Nothing on POSIX, where no open file keeps another from being
// written.
std::optional<std::string> HeldByAnotherProgram(const std::string& path, int failure, bool isLock);

// The last word when nothing tells why writing into `directory` failed:
// "writing into DIRECTORY failed"; on Windows, when the step that put the
// report at `path` in place met `placingError`, that error in the system's
// words.
std::string UnexplainedWriteFailure(const std::string& directory, const std::string& path, int placingError);

}  // namespace welkor
