#include "run/run_end.h"

#include <string>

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

int RefuseRun(Toolkit& toolkit, std::string_view message, uint8_t colour) {
  TextColor(toolkit.machine.console, colour);
  ConsoleWriteLn(toolkit.machine.console, message);
  return End(toolkit, 99);
}

int FileNotRead(Toolkit& toolkit, std::string_view fileName) {
  return RefuseRun(toolkit, std::string(fileName) + " could not be read !", 12);
}

}  // namespace welkor
