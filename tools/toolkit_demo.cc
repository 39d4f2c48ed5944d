// The screen toolkit on this host's terminal, for people changing the
// toolkit or the terminal layer (and for the terminal tests): frames in the
// four styles, coloured and centred text, the code ReadKeyCode gives for each
// key pressed, and the error box on demand.
//
//   toolkit_demo [--refresh-ms=N] [--escape-ms=N]
//
// Keys: every key is logged with its code; e shows the error box (only Esc
// closes it), q ends the demo. Without a keyboard (standard input not a
// terminal) the demo draws its screen and ends.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <string_view>

#include "pc/machine.h"
#include "process/process.h"
#include "process/streams.h"
#include "screen/error_box.h"
#include "screen/frames.h"
#include "screen/keyboard.h"
#include "screen/screen_state.h"
#include "screen/toolkit.h"
#include "terminal/terminal.h"

namespace welkor {
namespace {

constexpr int kLogTop = 15;
constexpr int kLogBottom = 24;
constexpr int kLogLeft = 3;
constexpr int kLogWidth = 74;

void DrawScreen(Toolkit& toolkit) {
  WriteCentred(toolkit, 1, 80, 1, " Screen toolkit demo ", true, false);
  DrawFrame(toolkit, 2, 3, 19, 8, kDoubleFrame, false, "double", "205");
  DrawFrame(toolkit, 21, 3, 38, 8, kBlockFrame, false, "block", "220");
  DrawFrame(toolkit, 40, 3, 57, 8, kSquareFrame, false, "square", "254");
  DrawFrame(toolkit, 59, 3, 78, 8, kSingleFrame, false, "single", "196");
  WriteColouredAt(toolkit, 3, 10, 14, "Yellow");
  WriteColouredAt(toolkit, 11, 10, 11, "Light cyan");
  WriteColouredAt(toolkit, 23, 10, 12, "Light red");
  WriteColouredAt(toolkit, 34, 10, 9, "Light blue");
  WriteColouredAt(toolkit, 46, 10, 10, "Light green");
  WriteColouredAt(toolkit, 59, 10, 13, "\x01\x02\x03\x04\x05\x06 \x18\x19\x1A\x1B \x81\x84\x94\xE1");
  WriteCentred(toolkit, 1, 80, 11, "centred and blinking", false, true);
  WriteCentred(toolkit, 1, 80, 12, "centred and inverse", true, false);
  WriteTextAt(toolkit, 3, 13, "Every key shows its code.   e: error box (Esc closes it)   q: quit");
  DrawFrame(toolkit, 2, 14, 78, 25, kSingleFrame, false, "keys", "");
}

void DrawLog(Toolkit& toolkit, const std::deque<std::string>& log) {
  int row = kLogTop;
  for (const std::string& line : log) {
    std::string padded = line;
    padded.resize(kLogWidth, ' ');
    WriteTextAt(toolkit, kLogLeft, static_cast<uint8_t>(row++), padded);
  }
}

int OptionValue(int argc, char** argv, std::string_view name, int fallback) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, name.size()) == name) return std::atoi(argv[i] + name.size());
  }
  return fallback;
}

int RunDemo(int argc, char** argv) {
  TerminalOptions options;
  options.refreshInterval = std::chrono::milliseconds(OptionValue(argc, argv, "--refresh-ms=", 33));
  options.escapeWait = std::chrono::milliseconds(OptionValue(argc, argv, "--escape-ms=", 100));
  Machine machine;
  TerminalSession terminal(machine, options);
  Toolkit toolkit(machine);
  toolkit.help.currentDirectory = HostCurrentDirectory();
  if (const MaybeStop stop = StartToolkit(toolkit)) return stop->exitCode;

  DrawScreen(toolkit);
  std::deque<std::string> log;
  int count = 0;
  const auto add = [&](std::string line) {
    log.push_back(std::to_string(++count) + ": " + line);
    if (log.size() > kLogBottom - kLogTop + 1) log.pop_front();
    DrawLog(toolkit, log);
  };
  add("ready");
  while (terminal.mode().keyboard) {
    const KeyCode code = ReadKeyCode(toolkit);
    add("code " + std::to_string(code));
    if (code == 'q') break;
    if (code == 'e') {
      if (const MaybeStop stop = ShowError(toolkit, "Fehler-Demo: nur Esc schlie\xE1t diese Box")) {
        return stop->exitCode;
      }
      add("box closed");
    }
  }
  terminal.Finish();
  if (const std::optional<std::string> note = terminal.SmallTerminalNote()) {
    WriteAll(2, "toolkit_demo: " + *note + "\n");
  }
  return 0;
}

}  // namespace
}  // namespace welkor

int main(int argc, char** argv) { return welkor::RunDemo(argc, argv); }
