/*
 * Puts the host path before the system's words, then goes back from the errno value to the Windows
 * code, on which the hint depends.
 */
#include "run/read_failure_reason.h"

#include <windows.h>

#include "process/system_error.h"
#include "process/system_error_win32.h"

namespace welkor {

std::string ReadFailureReason(NameCache& names, std::string_view dosPath, int error) {
  std::string reason = names.HostPath(dosPath) + ": " + SystemErrorText(error);
  const unsigned long code = WindowsErrorBehind(error);
  if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) {
    reason += " (Is Allfix running? Try again when it has finished.)";
  }
  return reason;
}

}  // namespace welkor
