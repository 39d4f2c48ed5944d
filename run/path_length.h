#pragma once
// A path is never cut. DOS keeps a path in 255 characters; a current
// directory, AF, -A or -S value that would have to be shortened to fit
// (or to take the "\" that ends a directory) would name another directory,
// or merge the last directory with a file's name. Such a run is refused
// before anything is read or written.

#include <optional>
#include <string>

#include "run/run_options.h"

namespace welkor {

// Why the run's paths cannot be used whole: "the current directory has 300
// characters, more than the 255 a path may have", or nothing when every
// path the run would use fits: the -A and -S of `commandLine`, else AF
// (found in any letter case when `anyCase`) and the current directory.
std::optional<std::string> CutPathReason(const CommandLine& commandLine, const ProcessInput& input, bool anyCase);

}  // namespace welkor
