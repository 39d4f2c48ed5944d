/*
 * Wires a toolkit to an emulated machine whose keyboard replays a queue of bytes: the builder
 * calls append to the queue, and each read takes one byte from its front.
 */
#include "screen/testing/fake_devices.h"

namespace welkor::testing {

ScriptedKeys& ScriptedKeys::Char(uint8_t code) {
  bytes_.push_back(code);
  return *this;
}

ScriptedKeys& ScriptedKeys::Scan(uint8_t scanCode) {
  bytes_.push_back(0);
  bytes_.push_back(scanCode);
  return *this;
}

uint8_t ScriptedKeys::ReadKey() {
  // The copy is taken before the byte is handed over, since the caller may redraw once it has its
  // key; later reads leave it alone.
  if (reads_++ == 0 && watch != nullptr) atFirstRead = *watch;
  if (bytes_.empty()) return 27;
  const uint8_t byte = bytes_.front();
  bytes_.pop_front();
  return byte;
}

ToolkitOnMachine::ToolkitOnMachine(ToolkitVariant variant)
    : toolkit(machine, variant), console(machine.console) {
  machine.keyboard = &keys;
  machine.speaker = &speaker;
  keys.watch = &machine.console;
  files.AddDirectory("/home/sysop");
  toolkit.help.fileSystem = &files;
  toolkit.help.currentDirectory = "/home/sysop";
}

std::string RowText(const Console& console, int column, int row, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += static_cast<char>(CellChar(console, column + i, row));
  return text;
}

}  // namespace welkor::testing
