/*
 * Ignores the error values: no file ever counts as held, and only the directory is named.
 */
#include "files/write_failure.h"

namespace welkor {

std::optional<std::string> HeldByAnotherProgram(const std::string&, int, bool) { return std::nullopt; }

std::string UnexplainedWriteFailure(const std::string& directory, const std::string&, int) {
  return "writing into " + directory + " failed";
}

}  // namespace welkor
