#pragma once
// The program: the toolkit's start-up, the title, the command line, the
// group's name, the statistics run and the closing "Done.".

#include "run/build_config.h"
#include "run/diagnostics.h"
#include "run/run_options.h"
#include "screen/toolkit.h"

namespace welkor {

// Runs the whole program on the toolkit's machine and gives the exit code:
// 0 after a completed run, 99 on every refusal, or the code of a toolkit
// stop (0 after the error box, an error number after a fatal I/O error).
// Mistakes in the command line, Allfix files of the other generation and
// the reason for a refusal go to `diagnostics`.
int RunProgram(Toolkit& toolkit, const BuildConfig& build, const ProcessInput& input,
               Diagnostics& diagnostics);

// The command line and the environment as RunOptions, before the paths get
// their trailing "\". Gives nothing when there are more than five arguments.
std::optional<RunOptions> ParseArguments(const BuildConfig& build, const ProcessInput& input);

}  // namespace welkor
