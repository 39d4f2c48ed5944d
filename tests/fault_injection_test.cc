// A whole -N run in which the k-th file operation of one kind fails, for
// every k until a run ends without reaching k, and for every kind of fault
// that operation can meet. Whatever fails, the run ends by itself either
// with exit 0 and the reports of a run without the fault, or with exit 99,
// its message on the screen and both earlier reports untouched; no temporary
// file or lock file stays behind, no descriptor stays open and none of Allfix's files is
// ever opened for writing.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "files/testing/faulty_file_system.h"
#include "screen/testing/fake_devices.h"
#include "tests/testing/run_in_memory.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

using testing::FaultyFileSystem;
using testing::FileOperation;
using testing::RunInMemory;
using Names = std::vector<std::string>;

struct FaultKind {
  const char* name;
  std::set<FileOperation> operations;  // all when empty
  int error = 0;
  bool shortTransfer = false;
  // A failure that may count as the file's absence (exit 0 with the
  // lookup's default is right too).
  bool mayMeanAbsent = false;
};

const std::set<FileOperation> kOpens = {FileOperation::Open, FileOperation::CreateExclusive, FileOperation::OpenAt,
                                       FileOperation::CreateExclusiveAt};
const std::set<FileOperation> kStats = {FileOperation::StatOpen, FileOperation::Stat, FileOperation::LinkStat,
                                        FileOperation::LinkStatAt};

const FaultKind kFaultKinds[] = {
    {"open EACCES", kOpens, EACCES, false, true},
    {"open EPERM", kOpens, EPERM, false, true},
    {"open ENOENT", kOpens, ENOENT, false, true},
    {"open EMFILE", kOpens, EMFILE},
    {"open ENFILE", kOpens, ENFILE},
    {"open EIO", kOpens, EIO},
    {"create EEXIST", {FileOperation::CreateExclusive, FileOperation::CreateExclusiveAt}, EEXIST},
    {"stat EIO", kStats, EIO},
    {"stat ENOENT", kStats, ENOENT, false, true},
    {"read EIO", {FileOperation::ReadAt}, EIO},
    {"read short", {FileOperation::ReadAt}, 0, true},
    {"write ENOSPC", {FileOperation::Write}, ENOSPC},
    {"write EIO", {FileOperation::Write}, EIO},
    {"write EFBIG", {FileOperation::Write}, EFBIG},
    {"write short", {FileOperation::Write}, 0, true},
    {"sync EIO", {FileOperation::Sync}, EIO},
    {"sync ENOSPC", {FileOperation::Sync}, ENOSPC},
    {"chmod EPERM", {FileOperation::ChangeMode}, EPERM},
    {"chown EPERM", {FileOperation::ChangeOwner}, EPERM},
    {"close EIO", {FileOperation::Close}, EIO},
    {"close ENOSPC", {FileOperation::Close}, ENOSPC},
    {"rename EXDEV", {FileOperation::RenameAt}, EXDEV},
    {"rename EIO", {FileOperation::RenameAt}, EIO},
    {"link EIO", {FileOperation::LinkAt}, EIO},
    {"link EPERM (no links)", {FileOperation::LinkAt}, EPERM},
    {"lock EIO", {FileOperation::Lock}, EIO},
    {"lock ENOLCK (no locks)", {FileOperation::Lock}, ENOLCK},
    {"opendir EIO", {FileOperation::OpenDirectory, FileOperation::OpenDirectoryAt}, EIO},
    {"opendir EMFILE", {FileOperation::OpenDirectory, FileOperation::OpenDirectoryAt}, EMFILE},
    {"fstatat EIO", {FileOperation::LinkStatAt}, EIO},
    {"readlinkat EIO", {FileOperation::ReadLinkAt}, EIO},
    {"chown ENOSYS (no owners)", {FileOperation::ChangeOwner}, ENOSYS},
    {"chmod EOPNOTSUPP (no modes)", {FileOperation::ChangeMode}, EOPNOTSUPP},
    {"unlink EIO", {FileOperation::Unlink, FileOperation::UnlinkAt}, EIO},
    {"list EIO", {FileOperation::ListDirectory}, EIO},
    {"list ENOMEM", {FileOperation::ListDirectory}, ENOMEM},
    {"list EACCES", {FileOperation::ListDirectory}, EACCES, false, true},
    {"readlink EIO", {FileOperation::ReadLink}, EIO},
    {"any call EINTR", {}, EINTR},
};

// The colour of the first text on the screen that holds `part`; 0 when none.
int ColourOfText(testing::ToolkitOnMachine& machine, const std::string& part) {
  for (int row = 1; row <= 25; ++row) {
    const std::string line = testing::RowText(machine.console, 1, row, 80);
    const std::size_t at = line.find(part);
    if (at != std::string::npos) return CellAttr(machine.console, static_cast<int>(at) + 1, row);
  }
  return 0;
}

std::string WholeScreen(testing::ToolkitOnMachine& machine) {
  std::string text;
  for (int row = 1; row <= 25; ++row) text += testing::RowText(machine.console, 1, row, 80) + "\n";
  return text;
}

// The Allfix directory, a file in it or a directory on the way to it (each
// is looked at as a path is followed): a directory taken for absent (its
// status or its names failing) leaves its files absent too.
bool InAllfixDirectory(const std::string& path) {
  const std::string folded(UpperCopy(path + "/"));
  const std::string allfix(UpperCopy("/fido/allfix/"));
  return folded.rfind(allfix, 0) == 0 || allfix.rfind(folded, 0) == 0;
}

TEST(FaultInjection, EveryFileOperationFailingInTurnLosesNothing) {
  RunInMemory clean;
  ASSERT_EQ(clean.Run(clean.machine.files), 0);
  const std::string fileReport = clean.Report("F0000005.TXT");
  const std::string nodeReport = clean.Report("N0000005.TXT");
  ASSERT_NE(fileReport, RunInMemory::kFileReportBefore);
  const Names allfixNames = clean.machine.files.Names("/fido/allfix");

  int64_t cases = 0;
  for (const FaultKind& kind : kFaultKinds) {
    for (int64_t k = 1;; ++k) {
      ASSERT_LT(k, 100000) << kind.name << ": the run never stops reaching k";
      RunInMemory run;
      FaultyFileSystem faulty(run.machine.files);
      faulty.counted = kind.operations;
      faulty.fault = {k, kind.error, kind.shortTransfer, false};
      faulty.protectedNames = testing::AllfixFileNames();
      const int exitCode = run.Run(faulty);
      if (faulty.operations() < k) {
        // k lies past the last operation of this kind: the plain run.
        EXPECT_EQ(exitCode, 0) << kind.name;
        break;
      }
      ++cases;
      SCOPED_TRACE(std::string(kind.name) + " at " + std::to_string(k) + " (" +
                   std::string(OperationName(faulty.log()[k - 1])) + " " + faulty.faultPath() + ")");

      EXPECT_FALSE(faulty.protectedFileWritten());
      EXPECT_EQ(run.machine.files.OpenDescriptors(), 0);
      EXPECT_EQ(run.machine.files.Names("/fido/allfix"), allfixNames);
      EXPECT_EQ(run.machine.files.Names("/fido/stats"), (Names{"F0000005.TXT", "N0000005.TXT"}));
      if (exitCode == 0) {
        const bool same = run.Report("F0000005.TXT") == fileReport && run.Report("N0000005.TXT") == nodeReport;
        // Only a file of Allfix's taken for absent may change what is reported.
        if (!same) {
          EXPECT_TRUE(kind.mayMeanAbsent && InAllfixDirectory(faulty.faultPath()));
        }
        EXPECT_NE(run.Report("F0000005.TXT"), RunInMemory::kFileReportBefore);
      } else {
        EXPECT_EQ(exitCode, 99);
        // Both reports are written whole and put in place together.
        EXPECT_TRUE(run.ReportsAsBefore());
        const int failing = ColourOfText(run.machine, " could not be ");
        const bool absent = kind.mayMeanAbsent && ColourOfText(run.machine, " not found !") == 0x07;
        EXPECT_TRUE(failing == 0x0C || absent) << WholeScreen(run.machine);
      }
    }
  }
  ::testing::Test::RecordProperty("fault_cases", static_cast<int>(cases));
  std::cout << "fault cases run: " << cases << "\n";
}

}  // namespace
}  // namespace welkor
