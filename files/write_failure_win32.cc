/*
 * Builds the failure texts from the system's words for an error value, and adds a hint about
 * another program when the Windows code behind that value points to one.
 */
#include "files/write_failure.h"

#include <windows.h>

#include <cerrno>

#include "process/system_error.h"
#include "process/system_error_win32.h"

namespace welkor {
namespace {

bool InUse(int error) {
  const unsigned long code = WindowsErrorBehind(error);
  // EBUSY alone is not enough; the Windows code must also be one of these two.
  return error == EBUSY && (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION);
}

constexpr const char* kHeldHint = " (another program has it open: close that program, or try again when it has finished)";

}  // namespace

std::optional<std::string> HeldByAnotherProgram(const std::string& path, int failure, bool isLock) {
  if (!InUse(failure)) return std::nullopt;
  return path + (isLock ? ", the lock of the reports: " : ": ") + SystemErrorText(failure) + kHeldHint;
}

std::string UnexplainedWriteFailure(const std::string& directory, const std::string& path, int placingError) {
  if (placingError == 0) return "writing into " + directory + " failed";
  std::string text = path + ": " + SystemErrorText(placingError);
  if (InUse(placingError)) {
    // These codes prove another program's hold, so the hint is stated; access denied can also come
    // from missing permissions, so there it is only asked.
    text += kHeldHint;
  } else if (WindowsErrorBehind(placingError) == ERROR_ACCESS_DENIED) {
    text += " (is it open in another program?)";  // what Windows says when an open file is replaced
  }
  return text;
}

}  // namespace welkor
