#pragma once
// The system's own words for a failure that the file layer gave as an errno
// value, for the messages on standard error.

#include <string>

namespace welkor {

// On POSIX, strerror's text ("Input/output error"). On Windows, the
// system's message (FormatMessage, in the system's language) for the
// Windows error code that the file layer last turned into `error`
// ("The process cannot access the file because it is being used by another
// process."), or strerror's text when it turned none into `error`.
std::string SystemErrorText(int error);

}  // namespace welkor
