/*
 * Prepares an emulated machine with files in memory, runs the program on it and inspects what the
 * run left. Run works through the file system its caller passes, while the checks read
 * machine.files and the console directly, past any faults put in between. Changes to the fixture
 * therefore belong before Run.
 */
#include "tests/testing/run_in_memory.h"

#include "allfix/testing/allfix_writer.h"
#include "tests/testing/in_process.h"
#include "tests/testing/nodelist_fixture.h"

namespace welkor::testing {

RunInMemory::RunInMemory() {
  AddAllfixDirectory(machine.files, "/fido/allfix", NodelistFixture(), NodelistFixtureOptions(FormatGeneration::Pre500));
  machine.files.AddFile("/fido/stats/F0000005.TXT", kFileReportBefore);
  machine.files.AddFile("/fido/stats/N0000005.TXT", kNodeReportBefore);
}

void RunInMemory::MakeAllfixSound() {
  WriterOptions sound = NodelistFixtureOptions(FormatGeneration::Pre500);
  // Only the index positions go; the records and the other options stay as the constructor used
  // them.
  sound.indexPositions.reset();
  AddAllfixDirectory(machine.files, "/fido/allfix", NodelistFixture(), sound);
}

int RunInMemory::Run(FileSystem& files, std::vector<std::string>* errors) {
  return RunInProcess(machine, {ProgramTag::Dos, FormatGeneration::Pre500},
                      {"-G5", "-D7", "-N", "-A/fido/allfix", "-S/fido/stats"}, "/fido", &files, errors);
}

std::string RunInMemory::Report(const std::string& name) {
  return machine.files.Contents("/fido/stats/" + name).value_or("");
}

bool RunInMemory::ReportsAsBefore() {
  // The whole list of names must match, so a leftover temporary file gives false even when both
  // reports are intact.
  return Report("F0000005.TXT") == kFileReportBefore && Report("N0000005.TXT") == kNodeReportBefore &&
         machine.files.Names("/fido/stats") == std::vector<std::string>{"F0000005.TXT", "N0000005.TXT"};
}

int RunInMemory::ColourOf(const std::string& text) {
  for (int row = 1; row <= 25; ++row) {
    const std::string line = RowText(machine.console, 1, row, 80);
    const std::size_t at = line.find(text);
    // Offsets count from 0 and columns from 1: text found at offset 4 is read at column 5.
    if (at != std::string::npos) return CellAttr(machine.console, static_cast<int>(at) + 1, row);
  }
  return 0;
}

std::vector<std::string> AllfixFileNames() {
  std::vector<std::string> names;
  for (AllfixFile file : kAllfixFiles) names.emplace_back(AllfixFileName(file));
  return names;
}

}  // namespace welkor::testing
