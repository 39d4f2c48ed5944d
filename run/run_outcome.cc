/*
 * Builds the refusal for an unreadable file, with its own copy of the name.
 */
#include "run/run_outcome.h"

#include <utility>

namespace welkor {

RunOutcome RunOutcome::FileNotRead(std::string_view file, int error, std::string reason) {
  return Refused(std::string(file) + " could not be read !", RefusalKind::Failure, std::move(reason), std::string(file), error);
}

}  // namespace welkor
