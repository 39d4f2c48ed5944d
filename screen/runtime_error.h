#pragma once
// Fatal I/O errors: the program stops at once with a one-line message
// "Runtime error <number>" on the console and the number as its exit code.
// The numbers are the DOS error codes of the failure.

#include "screen/stop.h"

namespace welkor {

struct Toolkit;

// DOS error codes.
inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosTooManyOpenFiles = 4;
inline constexpr int kDosAccessDenied = 5;

// The DOS error code for an errno value of this host; 5 (access denied) for
// anything without a closer match.
int DosErrorFromErrno(int error);

// Writes "Runtime error <number>" on a line of its own at the cursor and
// gives Stop{number}.
Stop RuntimeError(Toolkit& toolkit, int errorNumber);

}  // namespace welkor
