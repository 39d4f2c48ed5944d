#pragma once
// Runs one of the real programs in a child process, as a sysop's batch file
// or cron would: standard input from /dev/null, standard output and standard
// error to files, a chosen current directory, environment and (through
// libfaketime) date. POSIX only (fork, exec and a preloaded library); on
// Windows, .ci/windows runs the programs and compares them with Linux's.

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace welkor::testing {

struct ProgramRun {
  std::string program;  // "welkor", "welkor5", ...
  std::vector<std::string> arguments;
  std::filesystem::path currentDirectory;
  std::vector<std::pair<std::string, std::string>> environment;  // besides PATH, TZ=UTC, LANG=C.UTF-8
  std::optional<std::string> fakeDate;  // "1997-03-05": the system date the program sees
};

struct ProgramResult {
  int exitCode = -1;   // -1 when it did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

// The build's directory of programs (WELKOR_BUILD_DIR, set by ctest), or
// WELKOR_PROGRAM_DIR's scripts that start them under an emulator.
std::filesystem::path ProgramDirectory();
bool FakeTimeAvailable();
ProgramResult RunProgramProcess(const ProgramRun& run);

}  // namespace welkor::testing
