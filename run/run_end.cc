/*
 * Ends a run on the console and returns its exit code. ShowOutcome sends a success through
 * CloseRun and notes a refusal with its reason before showing its message; both ways finish in
 * End, which sets the text colour and shows the cursor.
 */
#include "run/run_end.h"

#include <new>
#include <string>

#include "screen/screen_state.h"

namespace welkor {
namespace {

constexpr uint8_t kRunColour = 7;
constexpr uint8_t kDoneColour = 14;

// A refusal's message: a failure in light red, a statistics file that is
// not there in light grey.
uint8_t ColourOf(RefusalKind kind) {
  switch (kind) {
    case RefusalKind::Failure:
      return 12;
    case RefusalKind::Missing:
      return 7;
  }
  return 12;
}

int End(Toolkit& toolkit, int exitCode) {
  TextColor(toolkit.machine.console, kRunColour);
  ShowCursor(toolkit);
  return exitCode;
}

}  // namespace

int CloseRun(Toolkit& toolkit, int exitCode) {
  Console& console = toolkit.machine.console;
  TextColor(console, kDoneColour);
  ConsoleWriteLn(console);
  ConsoleWriteLn(console, "Done.");
  return End(toolkit, exitCode);
}

int ShowOutcome(Toolkit& toolkit, Diagnostics& diagnostics, const RunOutcome& outcome) {
  if (outcome.ok()) return CloseRun(toolkit, kExitCompleted);
  const std::string& message = outcome.message();
  // "Not enough memory !" is noted as "Not enough memory: " and the reason; a message without " !"
  // is kept whole, as find then gives npos.
  std::string line = message.substr(0, message.find(" !"));
  line += ": ";
  line += outcome.reason();
  Note(diagnostics, line);
  TextColor(toolkit.machine.console, ColourOf(outcome.kind()));
  ConsoleWriteLn(toolkit.machine.console, message);
  return End(toolkit, outcome.exitCode());
}

int OutOfMemory(Toolkit& toolkit, Diagnostics& diagnostics) {
  try {
    return ShowOutcome(toolkit, diagnostics,
                       RunOutcome::Refused("Not enough memory !", RefusalKind::Failure, "an allocation failed: std::bad_alloc"));
  } catch (const std::bad_alloc&) {
    // Building the message can itself run out of memory; the exit code needs no allocation.
    return kExitRefused;
  }
}

}  // namespace welkor
