#pragma once
// Windows's error codes behind the errno values of the file layer. Several
// codes give one errno value (a sharing and a lock violation are both
// EBUSY, a drive that is not ready and a broken network name both EIO):
// the last code turned into each value is kept, so that a failure can be
// told in Windows's own words and with what stood behind it.

#include <string>

namespace welkor {

// The system's message for Windows error `code` (FormatMessage, in the
// system's language), without its line end; empty when the system has none.
std::string WindowsMessage(unsigned long code);

// Keeps `code` as the Windows error behind the errno value `error`.
void NoteWindowsError(int error, unsigned long code);

// The Windows error code last kept for `error`; 0 when none was.
unsigned long WindowsErrorBehind(int error);

}  // namespace welkor
