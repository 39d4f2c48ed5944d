// One of the four programs; the build fixes WELKOR_TAG and WELKOR_GENERATION.
//
// main() gives the run this host: the terminal stands in for the PC's screen,
// keyboard and speaker, and the process's arguments, environment, current
// directory and clock for DOS's. Everything else happens in RunProgram.
// --help and --version alone are answered before the terminal is touched;
// what the run has to tell on standard error comes after its final screen.
#include "files/report_file.h"
#include "pc/machine.h"
#include "process/process.h"
#include "process/streams.h"
#include "run/build_config.h"
#include "run/diagnostics.h"
#include "run/driver.h"
#include "run/program_info.h"
#include "run/run_outcome.h"
#include "screen/toolkit.h"
#include "terminal/terminal.h"

namespace {
constexpr welkor::BuildConfig kThisProgram{welkor::ProgramTag::WELKOR_TAG,
                                           welkor::FormatGeneration::WELKOR_GENERATION};
}  // namespace

int main(int argc, char** argv) {
  using namespace welkor;
  ProcessInput input;
  input.arguments = HostArguments(argc, argv);

  // A text that cannot be written all (a full disk, a reader that has gone)
  // is a failure: it ends as refused, as a report that cannot be written does.
  if (const std::optional<std::string> info = InfoText(kThisProgram, input.arguments)) {
    IgnoreBrokenPipes();
    if (WriteAll(1, *info)) return kExitCompleted;
    WriteAll(2, std::string(ProgramName(kThisProgram)) + ": " + input.arguments[0] +
                    ": standard output could not be written\n");
    return kExitRefused;
  }

  input.environment = HostEnvironment();
  input.currentDirectory = HostCurrentDirectory();
  Diagnostics diagnostics{std::string(ProgramName(kThisProgram)), {}};
  Machine machine;
  TerminalOptions terminalOptions;
  // A report cut short by a signal leaves no temporary file behind.
  terminalOptions.onEndingSignal = DiscardUnfinishedReports;
  TerminalSession terminal(machine, terminalOptions);
  Toolkit toolkit(machine, kThisProgram.variant.toolkit);
  const int exitCode = RunProgram(toolkit, kThisProgram, input, diagnostics);
  terminal.Finish();
  if (const std::optional<std::string> note = terminal.SmallTerminalNote()) Note(diagnostics, *note);
  IgnoreBrokenPipes();
  WriteAll(2, DiagnosticsText(diagnostics));
  return exitCode;
}
