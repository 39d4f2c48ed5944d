#include "run/run_end.h"

#include <new>
#include <string>

#include "run/read_failure_reason.h"
#include "screen/screen_state.h"

namespace welkor {
namespace {

constexpr uint8_t kRunColour = 7;

int End(Toolkit& toolkit, int exitCode) {
  TextColor(toolkit.machine.console, kRunColour);
  ShowCursor(toolkit);
  return exitCode;
}

}  // namespace

int CloseRun(Toolkit& toolkit, int exitCode) {
  Console& console = toolkit.machine.console;
  TextColor(console, 14);
  ConsoleWriteLn(console);
  ConsoleWriteLn(console, "Done.");
  return End(toolkit, exitCode);
}

int RefuseRun(Toolkit& toolkit, Diagnostics& diagnostics, std::string_view message, uint8_t colour,
              std::string_view reason) {
  std::string line(message.substr(0, message.find(" !")));
  line += ": ";
  line += reason;
  Note(diagnostics, line);
  TextColor(toolkit.machine.console, colour);
  ConsoleWriteLn(toolkit.machine.console, message);
  return End(toolkit, 99);
}

int FileNotRead(Toolkit& toolkit, Diagnostics& diagnostics, NameCache& names, std::string_view directory,
                std::string_view fileName, int error) {
  return RefuseRun(toolkit, diagnostics, std::string(fileName) + " could not be read !", 12,
                   ReadFailureReason(names, std::string(directory) + std::string(fileName), error));
}

int OutOfMemory(Toolkit& toolkit, Diagnostics& diagnostics) {
  try {
    return RefuseRun(toolkit, diagnostics, "Not enough memory !", 12, "an allocation failed: std::bad_alloc");
  } catch (const std::bad_alloc&) {
    return 99;
  }
}

}  // namespace welkor
