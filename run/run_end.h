#pragma once
// How the program's run ends on the screen: the closing "Done.", or a
// refusal with its message (and its reason on standard error). Both leave
// colour 7 and the cursor shown.

#include <cstdint>
#include <string_view>

#include "files/name_cache.h"
#include "run/diagnostics.h"
#include "screen/toolkit.h"

namespace welkor {

// An empty line and "Done." in colour 14; gives `exitCode`.
int CloseRun(Toolkit& toolkit, int exitCode);

// `message` in `colour` at the cursor, ended by a line end; gives 99. The
// diagnostic is the message without its " !", then ": " and `reason`.
int RefuseRun(Toolkit& toolkit, Diagnostics& diagnostics, std::string_view message, uint8_t colour,
              std::string_view reason);

// "<fileName> could not be read !" in colour 12: one of Allfix's files, in
// the DOS directory `directory` (ended by its separator), failed for
// another reason than being absent, with errno value `error`; the reason on
// standard error is ReadFailureReason's. Gives 99.
int FileNotRead(Toolkit& toolkit, Diagnostics& diagnostics, NameCache& names, std::string_view directory,
                std::string_view fileName, int error);

// "Not enough memory !" in colour 12: an allocation failed, so the run ends
// before it publishes anything. Gives 99, also when telling it fails too.
int OutOfMemory(Toolkit& toolkit, Diagnostics& diagnostics);

}  // namespace welkor
