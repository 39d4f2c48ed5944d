// One of the four programs; the build fixes WELKOR_TAG and WELKOR_GENERATION.
//
// main() gives the run this host: the terminal stands in for the PC's screen,
// keyboard and speaker, and the process's arguments, environment, current
// directory and clock for DOS's. Everything else happens in RunProgram.
#include "host/machine.h"
#include "host/process.h"
#include "host/terminal.h"
#include "run/build_config.h"
#include "run/driver.h"
#include "screen/toolkit.h"

namespace {
constexpr welkor::BuildConfig kThisProgram{welkor::PlatformTag::WELKOR_TAG,
                                           welkor::FormatGeneration::WELKOR_GENERATION};
}  // namespace

int main(int argc, char** argv) {
  using namespace welkor;
  ProcessInput input;
  input.arguments.assign(argv + 1, argv + argc);
  input.environment = HostEnvironment();
  input.currentDirectory = HostCurrentDirectory();

  Machine machine;
  TerminalSession terminal(machine);
  Toolkit toolkit(machine, kThisProgram.tag);
  const int exitCode = RunProgram(toolkit, kThisProgram, input);
  terminal.Finish();
  return exitCode;
}
