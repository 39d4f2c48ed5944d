#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "allfix/testing/sample_data.h"
#include "files/file_system.h"
#include "files/path_problem.h"
#include "process/system_error_win32.h"
#include "process/utf16_win32.h"
#include "screen/testing/fake_devices.h"
#include "tests/testing/in_process.h"
#include "tests/testing/temp_dir.h"

namespace welkor {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kHeldHint =
    " (another program has it open: close that program, or try again when it has finished)";

std::string HeldPathText(const fs::path& path) { return Utf8FromUtf16(path.wstring()); }

// What a run on the sample says on standard error when another program
// holds `held` (a file in the report directory) open and shares nothing.
struct HeldRun {
  int exitCode = 0;
  std::vector<std::string> errors;
};
HeldRun RunWithHeld(const testing::TempDir& dir, const fs::path& held) {
  const BuildConfig build{ProgramTag::Dos, FormatGeneration::V500};
  const fs::path allfix = dir / "ALLFIX";
  fs::create_directories(allfix);
  EXPECT_TRUE(testing::WriteAllfixDirectory(allfix, testing::SampleData({1997, 3, 5}, build.generation),
                                            testing::SampleWriterOptions(build.generation)));
  if (!fs::exists(held)) testing::WriteWholeFile(held, "an earlier report\r\n");
  const HANDLE holder = CreateFileW(held.wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  EXPECT_NE(holder, INVALID_HANDLE_VALUE);
  testing::ToolkitOnMachine machine(build.variant.toolkit);
  HeldRun run;
  run.exitCode = testing::RunInProcess(machine, build,
                                       {"-G1", "-D30", "-N", "-A" + HeldPathText(allfix), "-S" + HeldPathText(held.parent_path())},
                                       dir.path(), nullptr, &run.errors);
  CloseHandle(holder);
  return run;
}

// The lock of the reports held by another program: the lock is named, not
// the report, with Windows's words for it.
TEST(WindowsWords, ALockHeldByAnotherProgramIsNamedAsTheLock) {
  testing::TempDir dir;
  fs::create_directories(dir / "REPORTS");
  const fs::path lock = dir / "REPORTS" / ".welkor.lock";
  const HeldRun run = RunWithHeld(dir, lock);
  EXPECT_EQ(run.exitCode, 99);
  const std::string expected = "welkor5: F0000001.TXT could not be written: " + HeldPathText(lock) +
                               ", the lock of the reports: " + WindowsMessage(ERROR_SHARING_VIOLATION) +
                               std::string(kHeldHint);
  EXPECT_NE(std::find(run.errors.begin(), run.errors.end(), expected), run.errors.end())
      << ::testing::PrintToString(run.errors);
}

// An earlier report that another program holds open cannot be replaced:
// the report is named, with the system's reason, never "writing into ...
// failed" alone.
TEST(WindowsWords, AReportHeldByAnotherProgramIsNamedWithTheReason) {
  testing::TempDir dir;
  fs::create_directories(dir / "REPORTS");
  const fs::path report = dir / "REPORTS" / "F0000001.TXT";
  const HeldRun run = RunWithHeld(dir, report);
  EXPECT_EQ(run.exitCode, 99);
  const std::string start = "welkor5: F0000001.TXT could not be written: " + HeldPathText(report) + ": ";
  const auto line = std::find_if(run.errors.begin(), run.errors.end(),
                                 [&](const std::string& l) { return l.starts_with(start); });
  ASSERT_NE(line, run.errors.end()) << ::testing::PrintToString(run.errors);
  EXPECT_GT(line->size(), start.size() + 10) << *line;
}

// Each Windows error behind a failed write is told in Windows's words after
// the report's path: a full disk, a drive that is not ready.
TEST(WindowsWords, WriteFailuresNameTheReportAndTheSystemsWords) {
  struct Case {
    DWORD code;
    int error;
  } const cases[] = {
      {ERROR_DISK_FULL, ENOSPC},
      {ERROR_HANDLE_DISK_FULL, ENOSPC},
      {ERROR_NOT_READY, EIO},
      {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
  };
  testing::TempDir dir;
  fs::create_directories(dir / "REPORTS");
  NameCache names(HostFileSystem());
  const std::string reports = HeldPathText(dir / "REPORTS");
  for (const Case& c : cases) {
    NoteWindowsError(c.error, c.code);
    EXPECT_EQ(WhyNotWritable(names, reports + "\\F0000001.TXT", FileError{FileErrorKind::IoError, c.error}),
              reports + "\\F0000001.TXT: " + WindowsMessage(c.code))
        << c.code;
  }
}

}  // namespace
}  // namespace welkor
