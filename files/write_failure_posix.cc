#include "files/write_failure.h"

namespace welkor {

std::optional<std::string> HeldByAnotherProgram(FileSystem&, const std::string&, const std::string&, int) {
  return std::nullopt;
}

std::string UnexplainedWriteFailure(const std::string& directory, const std::string&, int) {
  return "writing into " + directory + " failed";
}

}  // namespace welkor
