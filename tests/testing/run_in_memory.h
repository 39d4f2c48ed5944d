#pragma once
// A whole run of the DOS Pre500 program with -N inside the test process, on
// files in memory: the shared fixture's Allfix directory in /fido/allfix and
// the reports of an earlier run in /fido/stats. The run goes through any
// file system over `machine.files`, such as a FaultyFileSystem:
//
//   RunInMemory run;
//   FaultyFileSystem faulty(run.machine.files);
//   faulty.fault = {k, EIO};
//   const int exitCode = run.Run(faulty);
//   ... run.Report("F0000005.TXT"), run.ReportsAsBefore(), run.ColourOf(...)

#include <string>
#include <vector>

#include "files/file_system.h"
#include "screen/testing/fake_devices.h"

namespace welkor::testing {

struct RunInMemory {
  static constexpr const char* kFileReportBefore = "the file report before";
  static constexpr const char* kNodeReportBefore = "the node report before";

  RunInMemory();
  // Runs "-G5 -D7 -N -A/fido/allfix -S/fido/stats" in /fido on 5 March 1997;
  // gives the exit code, and the lines for standard error to `errors`.
  int Run(FileSystem& files, std::vector<std::string>* errors = nullptr);
  // The bytes of report `name` in /fido/stats ("" when there is none).
  std::string Report(const std::string& name);
  // Both reports as the earlier run left them, and nothing else beside them.
  bool ReportsAsBefore();
  // The colour of `text` where it shows on the screen; 0 when it does not.
  int ColourOf(const std::string& text);
  // Writes the fixture's Allfix directory anew without its index entries
  // past the end and before the start of STATFILE.FIX: a sound directory,
  // of which a run says nothing.
  void MakeAllfixSound();

  ToolkitOnMachine machine;
};

// The names of Allfix's six files, e.g. for FaultyFileSystem::protectedNames.
std::vector<std::string> AllfixFileNames();

}  // namespace welkor::testing
