#pragma once
// Stand-ins for the machine's keyboard and speaker, and a toolkit on an
// emulated machine, for tests that run the toolkit on the emulated screen.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/testing/memory_file_system.h"
#include "pc/machine.h"
#include "screen/toolkit.h"

namespace welkor::testing {

// Gives the scripted bytes in order, then Esc (27) for ever, as a keyboard
// with no more input does.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  explicit ScriptedKeys(std::vector<uint8_t> bytes) : bytes_(bytes.begin(), bytes.end()) {}

  // A key with a character.
  ScriptedKeys& Char(uint8_t code);
  // A key without one: 0, then its scan code.
  ScriptedKeys& Scan(uint8_t scanCode);

  uint8_t ReadKey() override;
  std::size_t Remaining() const { return bytes_.size(); }
  int Reads() const { return reads_; }

  // When set, the console as it stood at the first read is kept in
  // `atFirstRead`: what a person saw while the program waited.
  const Console* watch = nullptr;
  std::optional<Console> atFirstRead;

 private:
  std::deque<uint8_t> bytes_;
  int reads_ = 0;
};

// Records each beep as (hertz, milliseconds).
class RecordingSpeaker : public Speaker {
 public:
  void Beep(uint16_t hertz, uint16_t milliseconds) override { beeps.emplace_back(hertz, milliseconds); }
  std::vector<std::pair<uint16_t, uint16_t>> beeps;
};

// A machine with scripted keys and a recording speaker, and a toolkit on it.
// The help file is looked for in `files`, an empty file system in memory,
// in the directory "/home/sysop" unless tests set `help.currentDirectory`.
struct ToolkitOnMachine {
  explicit ToolkitOnMachine(ToolkitVariant variant = kFullToolkit);
  ToolkitOnMachine(const ToolkitOnMachine&) = delete;
  ToolkitOnMachine& operator=(const ToolkitOnMachine&) = delete;

  Machine machine;
  ScriptedKeys keys;
  RecordingSpeaker speaker;
  MemoryFileSystem files;
  Toolkit toolkit;
  Console& console;
};

// `count` characters of screen row `row` from column `column` on.
std::string RowText(const Console& console, int column, int row, int count);

}  // namespace welkor::testing
