#pragma once
// Where the source tree (golden files) and the build tree (the programs)
// are: the build's own directories, unless WELKOR_SOURCE_DIR or
// WELKOR_BUILD_DIR in the environment name others.

#include <filesystem>

namespace welkor::testing {

std::filesystem::path SourceDirectory();
std::filesystem::path BuildDirectory();

}  // namespace welkor::testing
