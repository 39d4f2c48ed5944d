/*
 * Calls RunProgram directly with a hand-built ProcessInput, so the arguments, the directory and
 * the date come from the caller or are fixed here.
 */
#include "tests/testing/in_process.h"

#include "run/driver.h"

namespace welkor::testing {

int RunInProcess(ToolkitOnMachine& machine, const BuildConfig& build, std::vector<std::string> arguments,
                 const std::filesystem::path& dir, FileSystem* files, std::vector<std::string>* errors) {
  ProcessInput input;
  input.arguments = std::move(arguments);
  input.currentDirectory = dir.string();
  input.today = [] { return CalendarDate{1997, 3, 5}; };
  if (files != nullptr) input.fileSystem = files;
  machine.toolkit.help.currentDirectory = input.currentDirectory;
  Diagnostics diagnostics{std::string(ProgramName(build)), {}};
  const int exitCode = RunProgram(machine.toolkit, build, input, diagnostics);
  // Assignment replaces what the caller's vector held, so lines of an earlier run do not pile up.
  if (errors != nullptr) *errors = diagnostics.lines;
  return exitCode;
}

}  // namespace welkor::testing
