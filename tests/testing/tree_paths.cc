/*
 * Picks each directory at run time from an environment variable, with a path fixed at compile time
 * to fall back on.
 */
#include "tests/testing/tree_paths.h"

#include <cstdlib>

namespace welkor::testing {
namespace {

std::filesystem::path FromEnvironment(const char* variable, const char* built) {
  const char* value = std::getenv(variable);
  // A variable set to nothing counts as unset.
  return value != nullptr && *value != '\0' ? value : built;
}

}  // namespace

std::filesystem::path SourceDirectory() { return FromEnvironment("WELKOR_SOURCE_DIR", WELKOR_SOURCE_DIR); }
std::filesystem::path BuildDirectory() { return FromEnvironment("WELKOR_BUILD_DIR", WELKOR_BUILD_DIR); }

}  // namespace welkor::testing
