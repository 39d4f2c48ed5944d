#pragma once
// How the program's run ends on the screen: the closing "Done.", or a
// refusal with its message (and its reason on standard error). Both leave
// colour 7 and the cursor shown.

#include "run/diagnostics.h"
#include "run/run_outcome.h"
#include "screen/toolkit.h"

namespace welkor {

// An empty line and "Done." in colour 14; gives `exitCode`.
int CloseRun(Toolkit& toolkit, int exitCode);

// Shows how the run ended and gives its exit code: "Done." after a run
// that went on to the end; for a refusal its message in its colour at the
// cursor, ended by a line end, and its reason in `diagnostics`.
int ShowOutcome(Toolkit& toolkit, Diagnostics& diagnostics, const RunOutcome& outcome);

// "Not enough memory !" in colour 12: an allocation failed, so the run ends
// before it publishes anything. Gives kExitRefused, also when telling it
// fails too.
int OutOfMemory(Toolkit& toolkit, Diagnostics& diagnostics);

}  // namespace welkor
