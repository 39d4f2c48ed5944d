#include "run/read_failure_reason.h"

#include <cerrno>
#include <optional>

#include "files/path_problem.h"
#include "process/system_error.h"

namespace welkor {

std::string ReadFailureReason(NameCache& names, std::string_view dosPath, int error) {
  if (error == EACCES) {
    if (std::optional<std::string> unsafe = WhyUnsafeToRead(names, dosPath)) return *unsafe;
  }
  return SystemErrorText(error);
}

}  // namespace welkor
