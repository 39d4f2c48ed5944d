// One of the four programs; the build fixes WELKOR_TAG and WELKOR_GENERATION.
#include <cstdio>
#include <string>

#include "host/machine.h"
#include "host/process.h"
#include "run/build_config.h"
#include "run/driver.h"
#include "screen/toolkit.h"

namespace {
constexpr welkor::BuildConfig kThisProgram{welkor::PlatformTag::WELKOR_TAG,
                                           welkor::FormatGeneration::WELKOR_GENERATION};
}  // namespace

int main(int argc, char** argv) {
  using namespace welkor;
  ProcessInput input;
  input.arguments.assign(argv + 1, argv + argc);
  input.environment = HostEnvironment();
  input.currentDirectory = HostCurrentDirectory();

  Machine machine;
  Toolkit toolkit(machine, kThisProgram.tag);
  const int exitCode = RunProgram(toolkit, kThisProgram, input);

  // Provisional: the final screen as plain text.
  int lastRow = 0;
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const uint8_t ch = CellChar(machine.console, column, row);
      if (ch != ' ' && ch != 0) lastRow = row;
    }
  }
  for (int row = 1; row <= lastRow; ++row) {
    std::string line;
    for (int column = 1; column <= kScreenColumns; ++column) line += static_cast<char>(CellChar(machine.console, column, row));
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
  }
  return exitCode;
}
