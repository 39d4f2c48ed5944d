#pragma once
// The program: the toolkit's start-up, the title, the command line, and the
// statistics run's phases one after the other (statistics_run.h), ending
// with the closing "Done." or the refusal that stopped it (run_end.h).

#include "run/build_config.h"
#include "run/diagnostics.h"
#include "run/run_options.h"
#include "screen/toolkit.h"

namespace welkor {

// Runs the whole program on the toolkit's machine and gives the exit code:
// kExitCompleted after a completed run, kExitRefused on every refusal, or
// the code of a toolkit stop (0 after the error box, an error number after a
// fatal I/O error). Mistakes in the command line, Allfix files of the other
// generation and the reason for a refusal go to `diagnostics`.
int RunProgram(Toolkit& toolkit, const BuildConfig& build, const ProcessInput& input,
               Diagnostics& diagnostics);

}  // namespace welkor
