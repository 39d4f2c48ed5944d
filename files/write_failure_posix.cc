#include "files/write_failure.h"

#include <cerrno>

namespace welkor {

std::optional<std::string> HeldByAnotherProgram(const std::string&, int, bool) { return std::nullopt; }

bool DirectoryRefusedWriting(int failure) { return failure == EACCES || failure == EPERM; }

std::string UnexplainedWriteFailure(const std::string& directory, const std::string&, int) {
  return "writing into " + directory + " failed";
}

}  // namespace welkor
