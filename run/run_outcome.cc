#include "run/run_outcome.h"

#include <cstring>

namespace welkor {

RunOutcome RunOutcome::FileNotRead(std::string_view file, int error) {
  return Refused(std::string(file) + " could not be read !", 12, std::strerror(error), std::string(file), error);
}

}  // namespace welkor
