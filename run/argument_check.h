#pragma once
// The command line's mistakes that the run itself passes over in silence,
// told on standard error: arguments that match no option (with a hint when
// a value was given with a blank, "-G 1"), more than five arguments, a
// group or days that are missing or no number, and arguments cut at 255
// characters. The run's reading of the command line stays as it is. Each
// line is a doubt (NoteDoubt): the reports may not be what was asked for.

#include <string>

#include "run/build_config.h"
#include "run/diagnostics.h"
#include "run/run_options.h"

namespace welkor {

// Adds a line for each mistake in `commandLine` (at least one argument).
void NoteArgumentProblems(Diagnostics& diagnostics, const CommandLine& commandLine);

// Why the command line and the environment give no Allfix directory.
std::string NoAllfixDirectoryReason(const BuildConfig& build, const CommandLine& commandLine,
                                    const Environment& environment);

}  // namespace welkor
