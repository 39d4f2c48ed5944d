#pragma once
// The whole program run inside the test process, on an emulated machine.

#include <filesystem>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "run/build_config.h"
#include "screen/testing/fake_devices.h"

namespace welkor::testing {

// Runs the program with `arguments` on 5 March 1997, with `dir` as its
// current directory, an empty environment and `files` as its file system
// (this host's unless given); gives the exit code. The lines for standard
// error go to `errors` when given ("welkor: ...", without line ends).
int RunInProcess(ToolkitOnMachine& machine, const BuildConfig& build, std::vector<std::string> arguments,
                 const std::filesystem::path& dir, FileSystem* files = nullptr,
                 std::vector<std::string>* errors = nullptr);

}  // namespace welkor::testing
