#include "files/report_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <cerrno>
#include <string>
#include <vector>

#include "files/leftovers.h"
#include "files/path_problem.h"
#include "files/report_commit.h"
#include "files/testing/faulty_file_system.h"
#include "files/testing/memory_file_system.h"
#include "process/process.h"

namespace welkor {
namespace {

using testing::FaultyFileSystem;
using testing::FileOperation;
using testing::MemoryFileSystem;
using Names = std::vector<std::string>;

// Writes a report of `lines` to `dosPath`; false when it was not written.
bool WriteReport(NameCache& names, std::string_view dosPath, const Names& lines) {
  FileResult<ReportFile> report = ReportFile::Create(names, dosPath);
  if (!report) return false;
  for (const std::string& line : lines) report->WriteLine(line);
  return static_cast<bool>(report->Commit());
}

TEST(ReportFile, ReplacesTheTargetOnlyOnCommit) {
  MemoryFileSystem fs;
  fs.AddFile("/Stats/f0000005.txt", "old report");
  NameCache names(fs);
  {
    FileResult<ReportFile> report = ReportFile::Create(names, "\\STATS\\F0000005.TXT");
    ASSERT_TRUE(report);
    report->WriteLine("never committed");
  }
  EXPECT_EQ(fs.Contents("/Stats/f0000005.txt"), "old report");
  EXPECT_EQ(fs.Names("/Stats"), Names{"f0000005.txt"});

  FileResult<ReportFile> report = ReportFile::Create(names, "\\STATS\\F0000005.TXT");
  ASSERT_TRUE(report);
  report->WriteLine("first");
  report->WriteLine("");
  report->WriteLine(std::string("\xC9\xCD\xBB", 3));
  EXPECT_EQ(fs.Contents("/Stats/f0000005.txt"), "old report");
  EXPECT_TRUE(report->Commit());
  EXPECT_FALSE(report->Commit());
  // The file of the other spelling is the one replaced; nothing else is left.
  EXPECT_EQ(fs.Names("/Stats"), Names{"f0000005.txt"});
  EXPECT_EQ(fs.Contents("/Stats/f0000005.txt"), "first\r\n\r\n\xC9\xCD\xBB\r\n");
  EXPECT_EQ(fs.OpenDescriptors(), 0);
}

TEST(ReportFile, ManyLinesUnderANewName) {
  MemoryFileSystem fs;
  fs.AddDirectory("/stats");
  NameCache names(fs);
  Names lines;
  std::string expected;
  // Lines of every length up to 300 over several megabytes, so that the
  // buffer's edge falls at every place in a line and its end; empty ones,
  // and one longer than the whole buffer.
  for (int i = 0; i < 40000; ++i) {
    lines.push_back(std::string(static_cast<std::size_t>(i * 37 % 301), static_cast<char>('a' + i % 26)));
    if (i == 20000) lines.back() = std::string(3 << 20, 'L');
    expected += lines.back() + "\r\n";
  }
  ASSERT_TRUE(WriteReport(names, "C:\\STATS\\N0000001.TXT", lines));
  EXPECT_EQ(fs.Names("/stats"), Names{"N0000001.TXT"});
  EXPECT_EQ(fs.Contents("/stats/N0000001.TXT"), expected);
}

TEST(ReportFile, CannotBeCreated) {
  MemoryFileSystem fs;
  fs.AddDirectory("/s/dir.txt");
  fs.AddFile("/s/locked.txt", "kept", 0444);
  fs.AddFifo("/s/pipe.txt");
  fs.AddDirectory("/closed", 0555);
  NameCache names(fs);
  // In order: a directory that does not exist, a directory in the report's place, an empty file
  // name, a file without write permission, a FIFO, and a directory that may not be written.
  for (const char* path : {"\\S\\MISSING\\F0000001.TXT", "\\S\\DIR.TXT", "\\S\\", "\\S\\LOCKED.TXT",
                           "\\S\\PIPE.TXT", "\\CLOSED\\F0000001.TXT"}) {
    EXPECT_FALSE(ReportFile::Create(names, path)) << path;
  }
  // Permission bits do not stop root on POSIX, and replacing a file by rename needs no right to
  // write the file itself. The refusal must therefore come from looking at the mode 0444.
  fs.user = 0;  // read-only also for root
  EXPECT_FALSE(ReportFile::Create(names, "\\S\\LOCKED.TXT"));
  EXPECT_EQ(fs.Contents("/s/locked.txt"), "kept");
  // A refused Create leaves neither a temporary file nor the directory's lock file.
  EXPECT_EQ(fs.Names("/s"), (Names{"dir.txt", "locked.txt", "pipe.txt"}));
  EXPECT_EQ(fs.Names("/closed"), Names{});
}

// What stands in the way of the report at its name comes with the failure,
// as it was met, in the words a look at the disk would find: the message
// needs no second look.
TEST(ReportFile, AFileInTheWayIsToldByTheFailure) {
  const struct {
    const char* dosPath;
    FileErrorKind kind;
    const char* detail;
  } cases[] = {
      {"\\S\\DIR.TXT", FileErrorKind::NotRegularFile, "/s/dir.txt is a directory"},
      {"\\S\\LOCKED.TXT", FileErrorKind::Refused, "/s/locked.txt is read-only"},
      {"\\S\\PIPE.TXT", FileErrorKind::NotRegularFile, "/s/pipe.txt is not a regular file"},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.AddDirectory("/s/dir.txt");
    fs.AddFile("/s/locked.txt", "kept", 0444);
    fs.AddFifo("/s/pipe.txt");
    NameCache names(fs);
    const FileResult<ReportFile> report = ReportFile::Create(names, c.dosPath);
    ASSERT_FALSE(report) << c.dosPath;
    EXPECT_EQ(report.error().kind, c.kind) << c.dosPath;
    EXPECT_EQ(report.error().detail, c.detail) << c.dosPath;
  }
}

TEST(ReportFile, TakesOverTheModeOwnerAndGroupOfTheReplacedFile) {
  const struct {
    const char* what;
    uint32_t user, umask, oldMode, oldOwner, oldGroup;
    uint32_t mode, owner, group;
  } cases[] = {
      {"new, usual umask", 1000, 022, 0, 0, 0, 0644, 1000, 1000},
      {"new, umask 027", 1000, 027, 0, 0, 0, 0640, 1000, 1000},
      {"private stays private", 1000, 022, 0600, 1000, 1000, 0600, 1000, 1000},
      {"shared stays shared", 1000, 077, 0664, 1000, 1000, 0664, 1000, 1000},
      {"executable and sticky bits are not taken", 1000, 022, 07755, 1000, 1000, 0755, 1000, 1000},
      {"root keeps the owner", 0, 022, 0640, 1000, 50, 0640, 1000, 50},
      {"another's group cannot be set", 1000, 022, 0640, 1000, 50, 0640, 1000, 1000},
      {"another's file is owned by the writer", 1000, 022, 0666, 1001, 1001, 0666, 1000, 1000},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.AddDirectory("/stats", 0755);
    if (c.oldMode != 0) {
      fs.AddFile("/stats/F0000001.TXT", "old", c.oldMode);
      fs.SetOwner("/stats/F0000001.TXT", c.oldOwner, c.oldGroup);
    }
    fs.user = c.user;
    fs.umask = c.umask;
    NameCache names(fs);
    ASSERT_TRUE(WriteReport(names, "\\STATS\\F0000001.TXT", {"new"})) << c.what;
    const FileStatus status = *fs.Status("/stats/F0000001.TXT");
    EXPECT_EQ(status.mode, c.mode) << c.what;
    EXPECT_EQ(status.owner, c.owner) << c.what;
    EXPECT_EQ(status.group, c.group) << c.what;
    EXPECT_EQ(fs.Contents("/stats/F0000001.TXT"), "new\r\n") << c.what;
  }
}

// A link is followed only when the user running the program or the owner of
// the link's directory made it, and another user's link only onto that
// user's own file; nobody else can aim the report elsewhere.
TEST(ReportFile, SymbolicLinksAreFollowedOnlyWhenTrusted) {
  const uint32_t sysop = 1000, other = 1001;
  const struct {
    const char* what;
    uint32_t user, dirOwner, linkOwner, targetOwner;
    bool written;
  } cases[] = {
      {"the user's own link", sysop, other, sysop, 0, true},
      {"the directory owner's link onto their own file", sysop, other, other, other, true},
      {"the directory owner's link onto root's file", sysop, other, other, 0, false},
      {"the directory owner's link onto root's file, run by root", 0, other, other, 0, false},
      {"a stranger's link in the user's directory", sysop, sysop, other, other, false},
      {"a stranger's link, run by root", 0, sysop, other, other, false},
      {"root's link, run by root", 0, other, 0, 0, true},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.AddFile("/web/report.txt", "old", 0666);
    fs.SetOwner("/web/report.txt", c.targetOwner, c.targetOwner);
    fs.AddDirectory("/stats", 01777);
    fs.SetOwner("/stats", c.dirOwner, c.dirOwner);
    fs.AddSymlink("/stats/F0000001.TXT", "../web/report.txt");
    fs.SetOwner("/stats/F0000001.TXT", c.linkOwner, c.linkOwner);
    fs.user = c.user;
    NameCache names(fs);
    EXPECT_EQ(WriteReport(names, "\\STATS\\F0000001.TXT", {"new"}), c.written) << c.what;
    EXPECT_EQ(fs.Contents("/web/report.txt"), c.written ? "new\r\n" : "old") << c.what;
    EXPECT_EQ(fs.Status("/stats/F0000001.TXT")->kind, FileKind::SymbolicLink) << c.what;
    EXPECT_EQ(fs.Names("/web"), Names{"report.txt"}) << c.what;
    EXPECT_EQ(fs.Names("/stats"), Names{"F0000001.TXT"}) << c.what;
  }
}

// The second and third links point at each other, so following them has to stop by itself and fail
// instead of looping.
TEST(ReportFile, LinksLeadingNowhereOrInCircles) {
  MemoryFileSystem fs;
  fs.AddSymlink("/s/F0000001.TXT", "/nowhere/report.txt");
  fs.AddSymlink("/s/F0000002.TXT", "F0000003.TXT");
  fs.AddSymlink("/s/F0000003.TXT", "F0000002.TXT");
  NameCache names(fs);
  // A link that leads nowhere is replaced by the report itself.
  ASSERT_TRUE(WriteReport(names, "\\S\\F0000001.TXT", {"new"}));
  // The status is that of the entry itself, so Regular shows that the link is gone and no file was
  // made at its far end.
  EXPECT_EQ(fs.Status("/s/F0000001.TXT")->kind, FileKind::Regular);
  EXPECT_FALSE(WriteReport(names, "\\S\\F0000002.TXT", {"new"}));
  EXPECT_EQ(fs.Names("/s"), (Names{"F0000001.TXT", "F0000002.TXT", "F0000003.TXT"}));
}

// Two forms count as temporary: a dot, the report's name, a dot, and then either a process id, a
// hyphen and a number, or exactly 16 lower-case hexadecimal digits.
TEST(ReportFile, TemporaryNames) {
  int pid = 0;
  EXPECT_TRUE(IsTemporaryReportName(".F0000001.TXT.1234-56", "F0000001.TXT", &pid));
  EXPECT_EQ(pid, 1234);
  // The report's name is compared without regard to case. The number after the hyphen may be 0,
  // while a process id of 0 is refused below.
  EXPECT_TRUE(IsTemporaryReportName(".f0000001.txt.7-0", "F0000001.TXT", &pid));
  EXPECT_EQ(pid, 7);
  // The hexadecimal form carries no process id, so pid is set to 0 and does not keep the 7 of the
  // call before.
  EXPECT_TRUE(IsTemporaryReportName(".F0000001.TXT.0123456789abcdef", "F0000001.TXT", &pid));
  EXPECT_EQ(pid, 0);
  // Near misses: parts left out, stray characters, another report's name, a process id of ten
  // digits or of 0, and tags with an upper-case digit or with 15 or 17 digits. Taking one of these
  // for a temporary name could remove a file that is not ours.
  for (const char* name : {"F0000001.TXT", ".F0000001.TXT", ".F0000001.TXT.", ".F0000001.TXT.12",
                           ".F0000001.TXT.12-", ".F0000001.TXT.-3", ".F0000001.TXT.1x-3", ".F0000001.TXT.1-3x",
                           ".N0000001.TXT.12-3", ".F0000001.TXTX12-3", ".F0000001.TXT.1234567890-1",
                           ".F0000001.TXT.0-1", ".F0000001.TXT.0123456789abcdeF", ".F0000001.TXT.0123456789abcde",
                           ".F0000001.TXT.0123456789abcdefa"}) {
    EXPECT_FALSE(IsTemporaryReportName(name, "F0000001.TXT", &pid)) << name;
  }
}

TEST(ReportFile, RemovesWhatEndedRunsLeftButNotWhatRunningOnesWrite) {
  MemoryFileSystem fs;
  const std::string self = std::to_string(ProcessId());
  // Only 4242 counts as another live process, so files bearing 999999 or 999998 are leftovers.
  // This process's own file must be kept although its id is not in this list.
  fs.runningProcesses = {4242};
  fs.AddFile("/s/.F0000001.TXT.999999-17", "left by an ended run");
  fs.AddFile("/s/.f0000001.txt.999998-1", "left by an ended run, other spelling");
  fs.AddFile("/s/.F0000001.TXT.4242-3", "being written by another run");
  fs.AddFile("/s/.F0000001.TXT." + self + "-5", "this process's own");
  fs.AddFile("/s/.N0000001.TXT.999999-17", "another report's: tidied when that one is written");
  fs.AddDirectory("/s/.F0000001.TXT.999997-2");  // not a file
  fs.AddFile("/s/F0000001.TXT.999999-17", "not hidden: not ours");
  NameCache names(fs);
  ASSERT_TRUE(WriteReport(names, "\\S\\F0000001.TXT", {"new"}));
  Names expected{".F0000001.TXT." + self + "-5", ".F0000001.TXT.4242-3", ".F0000001.TXT.999997-2",
                 ".N0000001.TXT.999999-17", "F0000001.TXT", "F0000001.TXT.999999-17"};
  // Where this process's file falls depends on its id, since names sort as text: 312 comes before
  // 4242, but 5000 after it. The listing is sorted, so the expectation has to be sorted too.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(fs.Names("/s"), expected);
}

// A leftover goes only when no open file holds its lock: a run in another
// pid namespace or on another host has a process id that means nothing
// here, but its lock holds.
TEST(ReportFile, ALeftoverGoesOnlyWhenNoOneHoldsItsLock) {
  MemoryFileSystem fs;
  fs.AddFile("/s/.F0000001.TXT.999999-17", "another namespace's run, alive");
  fs.AddFile("/s/.F0000001.TXT.0123456789abcdef", "a live run's");
  fs.AddFile("/s/.F0000001.TXT.999998-3", "left by an ended run");
  fs.AddFile("/s/.F0000001.TXT.fedcba9876543210", "left by an ended run");
  // Another run holds two of them: one open file each, locked.
  const int dir = *fs.OpenDirectory("/s");
  for (const char* live : {".F0000001.TXT.999999-17", ".F0000001.TXT.0123456789abcdef"}) {
    const int fd = *fs.OpenAt(dir, live, true);
    ASSERT_EQ(fs.Lock(fd, FileSystem::LockKind::Exclusive, false).error().code, 0);
  }
  NameCache names(fs);
  ASSERT_TRUE(WriteReport(names, "\\S\\F0000001.TXT", {"new"}));
  EXPECT_EQ(fs.Names("/s"), (Names{".F0000001.TXT.0123456789abcdef", ".F0000001.TXT.999999-17", "F0000001.TXT"}));
}

// Temporary names carry a random tag: names taken beforehand (every name
// an earlier scheme would have tried for this process) cost nothing.
TEST(ReportFile, TemporaryNamesCannotBeUsedUp) {
  class Crowded : public MemoryFileSystem {
   public:
    std::vector<std::string> tried;
    FileResult<int> CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) override {
      tried.push_back(name);
      int pid = 0;
      if (IsTemporaryReportName(name, "F0000001.TXT", &pid) && pid == ProcessId()) return FileErrorFrom(EEXIST);
      return MemoryFileSystem::CreateExclusiveAt(dirFd, name, mode);
    }
  } fs;
  fs.AddDirectory("/s");
  NameCache names(fs);
  FileResult<ReportDirectory> dir = ReportDirectory::Open(names, "\\S\\F0000001.TXT");
  ASSERT_TRUE(dir);
  FileResult<ReportFile> first = dir->Create("\\S\\F0000001.TXT");
  ASSERT_TRUE(first);
  FileResult<ReportFile> second = dir->Create("\\S\\F0000001.TXT");
  ASSERT_TRUE(second);
  std::vector<std::string> temporary;
  for (const std::string& name : fs.tried) {
    int pid = 0;
    if (IsTemporaryReportName(name, "F0000001.TXT", &pid)) temporary.push_back(name);
  }
  ASSERT_EQ(temporary.size(), 2u);
  EXPECT_NE(temporary[0], temporary[1]);
}

// The directory is opened once: moved away and replaced by a link while the
// report is written, nothing goes through the link; the report is put in
// place, or discarded, where its temporary file was made.
TEST(ReportFile, ADirectoryMovedMidRunIsNeverWrittenThrough) {
  class Moving : public MemoryFileSystem {
   public:
    bool moved = false;
    FileResult<std::size_t> Write(int fd, const void* from, std::size_t count) override {
      if (!moved) {
        moved = true;
        Rename("/stats", "/moved");
        AddDirectory("/elsewhere");
        AddSymlink("/stats", "/elsewhere");
      }
      return MemoryFileSystem::Write(fd, from, count);
    }
  };
  for (const bool commit : {true, false}) {
    Moving fs;
    fs.AddFile("/stats/F0000001.TXT", "old");
    NameCache names(fs);
    {
      FileResult<ReportFile> report = ReportFile::Create(names, "\\STATS\\F0000001.TXT");
      ASSERT_TRUE(report);
      report->WriteLine(std::string(100000, 'x'));
      EXPECT_TRUE(commit ? report->Commit() : report->Finish());
    }
    EXPECT_TRUE(fs.moved);
    EXPECT_EQ(fs.Names("/elsewhere"), Names{});
    EXPECT_EQ(fs.Names("/moved"), Names{"F0000001.TXT"});
    EXPECT_EQ(fs.Contents("/moved/F0000001.TXT")->size(), commit ? 100002u : 3u);
    EXPECT_EQ(fs.OpenDescriptors(), 0);
  }
}

// Two reports go in place together: whichever step fails, with or without
// hard links, both older reports stay (or stay absent) and nothing else is
// left.
TEST(ReportFile, TwoReportsAreCommittedTogetherOrNotAtAll) {
  const struct {
    const char* what;
    FileOperation operation;
    int at;  // the k-th operation of the kind
    const char* failed;  // the report named by the failure
  } cases[] = {
      {"the node report's rename", FileOperation::RenameAt, 2, "N0000001.TXT"},
      {"the file report's rename", FileOperation::RenameAt, 1, "F0000001.TXT"},
      {"keeping the older node report", FileOperation::LinkAt, 2, "N0000001.TXT"},
      {"syncing the directory", FileOperation::Sync, 3, "F0000001.TXT"},
      {"none", FileOperation::Sync, 0, nullptr},
  };
  for (const int linkError : {0, EPERM}) {
    for (const bool nodeReportBefore : {true, false}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (linkError ? ", no links" : "") +
                     (nodeReportBefore ? "" : ", no node report before"));
        MemoryFileSystem memory;
        memory.linkError = linkError;
        memory.AddFile("/s/F0000001.TXT", "old file report");
        if (nodeReportBefore) memory.AddFile("/s/N0000001.TXT", "old node report");
        FaultyFileSystem fs(memory);
        fs.counted = {c.operation};
        // Without links, each older report is first renamed aside.
        int at = c.at;
        if (linkError != 0 && c.operation == FileOperation::RenameAt) at = c.at == 1 ? 2 : nodeReportBefore ? 4 : 3;
        fs.fault = {at, EIO};
        if (c.operation == FileOperation::LinkAt && (linkError != 0 || !nodeReportBefore)) continue;
        NameCache names(fs);
        FileResult<ReportDirectory> dir = ReportDirectory::Open(names, "\\S\\F0000001.TXT");
        ASSERT_TRUE(dir);
        FileResult<ReportFile> file = dir->Create("\\S\\F0000001.TXT");
        FileResult<ReportFile> node = dir->Create("\\S\\N0000001.TXT");
        ASSERT_TRUE(file && node);
        file->WriteLine("new file report");
        node->WriteLine("new node report");
        ReportFile* const both[] = {&*file, &*node};
        const FileOutcome commit = CommitReports(both);
        EXPECT_EQ(static_cast<bool>(commit), c.failed == nullptr);
        if (!commit) {
          EXPECT_EQ(commit.error().path, c.failed);
        }
        EXPECT_EQ(fs.faultHit(), c.at != 0);
        if (commit) {
          EXPECT_EQ(memory.Contents("/s/F0000001.TXT"), "new file report\r\n");
          EXPECT_EQ(memory.Contents("/s/N0000001.TXT"), "new node report\r\n");
        } else {
          EXPECT_EQ(memory.Contents("/s/F0000001.TXT"), "old file report");
          EXPECT_EQ(memory.Contents("/s/N0000001.TXT"),
                    nodeReportBefore ? std::optional<std::string>("old node report") : std::nullopt);
        }
        dir = FileError{};
        const bool nodeThere = nodeReportBefore || commit;
        EXPECT_EQ(memory.Names("/s"), (nodeThere ? Names{"F0000001.TXT", "N0000001.TXT"} : Names{"F0000001.TXT"}));
        EXPECT_EQ(memory.OpenDescriptors(), 0);
      }
    }
  }
}

// A run holds the report directory's lock from opening it until its
// reports are done; another run waits for it (here, where nothing can wait,
// it fails), and the lock file goes with the lock.
TEST(ReportFile, OneRunAtATimeInAReportDirectory) {
  MemoryFileSystem fs;
  fs.AddDirectory("/s");
  NameCache names(fs);
  {
    FileResult<ReportDirectory> first = ReportDirectory::Open(names, "\\S\\F0000001.TXT");
    ASSERT_TRUE(first);
    EXPECT_EQ(fs.Names("/s"), Names{".welkor.lock"});
    // Another run waits, for a bounded time.
    const FileResult<ReportDirectory> second = ReportDirectory::Open(names, "\\S\\N0000001.TXT", 120);
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().kind, FileErrorKind::LockHeld);
  }
  EXPECT_EQ(fs.Names("/s"), Names{});
  // A lock file left by a run that was killed is used and removed.
  fs.AddFile("/s/.welkor.lock", "");
  ASSERT_TRUE(WriteReport(names, "\\S\\F0000001.TXT", {"new"}));
  EXPECT_EQ(fs.Names("/s"), Names{"F0000001.TXT"});
  EXPECT_EQ(fs.OpenDescriptors(), 0);
}

// In a directory that others may write, a report of that name that belongs
// neither to the user nor to the directory's owner was put there by someone
// else: it is refused, never written through nor adopted with its owner.
TEST(ReportFile, AReportPutThereByAStrangerIsRefused) {
  const uint32_t sysop = 1000, stranger = 65534;
  // What decides is whether others may write the directory, with or without the sticky bit. In the
  // last case, mode 0755, the same stranger's file is replaced, since only the directory's owner
  // or root could have let it in.
  const struct {
    const char* what;
    uint32_t user, dirMode, entryOwner;
    bool link, written;
  } cases[] = {
      {"a stranger's file, sticky", 0, 01777, stranger, false, false},
      {"a stranger's file, world-writable", 0, 0777, stranger, false, false},
      {"a stranger's file, sysop runs", sysop, 01777, stranger, false, false},
      {"a stranger's link, sticky", 0, 01777, stranger, true, false},
      {"the directory owner's file", 0, 01777, sysop, false, true},
      {"the user's own file", stranger, 01777, stranger, false, true},
      {"a stranger's file, private directory", 0, 0755, stranger, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    // Most cases run as root, who could write this file, so a report that went through the planted
    // link would show here.
    fs.AddFile("/victim", "precious", 0644);
    fs.SetOwner("/victim", 0, 0);
    fs.AddDirectory("/tmp/stats", c.dirMode);
    fs.SetOwner("/tmp/stats", sysop, sysop);
    if (c.link) {
      fs.AddSymlink("/tmp/stats/F0000001.TXT", "/victim");
    } else {
      // Mode 0666 lets everyone write the planted file, so a refusal cannot be put down to missing
      // permission.
      fs.AddFile("/tmp/stats/F0000001.TXT", "planted", 0666);
    }
    // This sets the owner of the entry itself. For a link that is the link's owner, and /victim
    // keeps its own.
    fs.SetOwner("/tmp/stats/F0000001.TXT", c.entryOwner, c.entryOwner);
    fs.user = c.user;
    NameCache names(fs);
    EXPECT_EQ(WriteReport(names, "\\TMP\\STATS\\F0000001.TXT", {"new"}), c.written);
    EXPECT_EQ(fs.Contents("/victim"), "precious");
    const FileStatus status = *fs.Status("/tmp/stats/F0000001.TXT");
    if (c.written) {
      EXPECT_EQ(fs.Contents("/tmp/stats/F0000001.TXT"), "new\r\n");
    } else {
      // A refusal leaves the entry as it was found: same owner, same kind, not removed or
      // replaced.
      EXPECT_EQ(status.owner, c.entryOwner);
      EXPECT_EQ(status.kind, c.link ? FileKind::SymbolicLink : FileKind::Regular);
      EXPECT_EQ(fs.Names("/tmp/stats"), Names{"F0000001.TXT"});
    }
  }
}

// Where the file system cannot keep owners or permission bits (FAT, a share
// that squashes owners), the report is put in place with what it gives.
TEST(ReportFile, AFileSystemWithoutOwnersOrModesStillTakesTheReport) {
  // A value of 0 means that the call works; any other is the error it fails with.
  const struct {
    const char* what;
    int ownerError, modeError, linkError;
  } cases[] = {
      {"FAT: no owners, modes or links", ENOSYS, EPERM, EPERM},
      {"owner changes refused", EPERM, 0, 0},
      {"ids it cannot map", EINVAL, 0, 0},
      {"modes not supported", 0, EOPNOTSUPP, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MemoryFileSystem fs;
    fs.AddFile("/s/F0000001.TXT", "old", 0640);
    // The old file belongs to user 1000 and group 50 while root writes, so the new file needs a
    // change of owner and the failing call is really made.
    fs.SetOwner("/s/F0000001.TXT", 1000, 50);
    fs.ownerChangeError = c.ownerError;
    fs.modeChangeError = c.modeError;
    fs.linkError = c.linkError;
    fs.user = 0;
    NameCache names(fs);
    ASSERT_TRUE(WriteReport(names, "\\S\\F0000001.TXT", {"new"}));
    // Only contents and names are checked, because mode and owner are whatever such a file system
    // gives.
    EXPECT_EQ(fs.Contents("/s/F0000001.TXT"), "new\r\n");
    EXPECT_EQ(fs.Names("/s"), Names{"F0000001.TXT"});
  }
}

// Whatever step of writing fails, the old report stays and no temporary
// file is left.
TEST(ReportFile, FailedStepsLeaveTheOldReport) {
  const struct {
    FileOperation operation;
    int error;
    bool written;
    int64_t at = 1;  // the k-th call of the operation
  } cases[] = {
      {FileOperation::Write, ENOSPC, false},  {FileOperation::Write, EIO, false},
      {FileOperation::Write, EFBIG, false},   {FileOperation::Write, EINTR, true},
      {FileOperation::Sync, EIO, false},      {FileOperation::Sync, EINVAL, true},
      {FileOperation::Close, EIO, true},      {FileOperation::Close, EINTR, true},
      {FileOperation::RenameAt, EXDEV, false},  {FileOperation::RenameAt, EIO, false},
      {FileOperation::CreateExclusiveAt, ENOSPC, false}, {FileOperation::CreateExclusiveAt, EEXIST, true},
      {FileOperation::ChangeMode, EIO, false}, {FileOperation::ChangeOwner, EIO, false},
      {FileOperation::ChangeOwner, EPERM, true}, {FileOperation::ChangeOwner, ENOSYS, true},
      {FileOperation::ChangeMode, EOPNOTSUPP, true}, {FileOperation::LinkStatAt, EIO, false},
      {FileOperation::LinkStatAt, EIO, true, 2},  // the first looks at "s" on the way
      {FileOperation::LinkAt, EIO, false}, {FileOperation::LinkAt, EPERM, true},
      {FileOperation::Lock, EIO, false}, {FileOperation::Lock, ENOLCK, true},
      {FileOperation::OpenDirectory, EIO, false}, {FileOperation::OpenDirectoryAt, EIO, false},
  };
  for (const auto& c : cases) {
    MemoryFileSystem memory;
    memory.AddFile("/s/F0000001.TXT", "old report");
    FaultyFileSystem fs(memory);
    fs.counted = {c.operation};
    fs.fault = {c.at, c.error};
    NameCache names(fs);
    const Names lines(3000, std::string(78, 'x'));
    SCOPED_TRACE(std::string(OperationName(c.operation)) + " " + std::to_string(c.error));
    EXPECT_EQ(WriteReport(names, "\\S\\F0000001.TXT", lines), c.written);
    EXPECT_TRUE(fs.faultHit()) << OperationName(c.operation);
    EXPECT_EQ(memory.Names("/s"), Names{"F0000001.TXT"}) << OperationName(c.operation) << " " << c.error;
    EXPECT_EQ(memory.Contents("/s/F0000001.TXT")->size(), c.written ? 3000u * 80 : 10u)
        << OperationName(c.operation) << " " << c.error;
    EXPECT_EQ(memory.OpenDescriptors(), 0);
  }
}

TEST(ReportFile, ShortWritesAreContinuedAndAFullDiskFails) {
  const Names lines(2000, std::string(78, 'x'));
  {
    MemoryFileSystem memory;
    FaultyFileSystem fs(memory);
    fs.counted = {FileOperation::Write};
    // Halving goes on to the end, so the writer has to send the rest again and again until a
    // single byte is left, which is written whole.
    fs.fault = {1, 0, true, true};  // every write moves half
    NameCache names(fs);
    ASSERT_TRUE(WriteReport(names, "\\F0000001.TXT", lines));
    EXPECT_EQ(memory.Contents("/F0000001.TXT")->size(), 2000u * 80);
  }
  {
    MemoryFileSystem fs;
    fs.AddFile("/F0000001.TXT", "old");
    // The report needs 2000 times 80, or 160000 bytes, so space runs out after a good part of it
    // is written. That part must be removed and the old file kept.
    fs.spaceLeft = 100000;
    NameCache names(fs);
    EXPECT_FALSE(WriteReport(names, "\\F0000001.TXT", lines));
    EXPECT_EQ(fs.Names("/"), Names{"F0000001.TXT"});
    EXPECT_EQ(fs.Contents("/F0000001.TXT"), "old");
  }
}

TEST(ReportFile, RemovingATemporaryFileIsTriedTwice) {
  MemoryFileSystem memory;
  FaultyFileSystem fs(memory);
  fs.counted = {FileOperation::UnlinkAt};
  fs.fault = {1, EIO};
  NameCache names(fs);
  // The result is a temporary object, destroyed within this statement. Its clean-up therefore
  // meets the fault before the next line asks about it.
  ASSERT_TRUE(ReportFile::Create(names, "\\F0000001.TXT"));  // and discarded
  EXPECT_TRUE(fs.faultHit());
  // The fault strikes once, so the second attempt succeeds and neither the temporary file nor the
  // lock file stays.
  EXPECT_EQ(memory.Names("/"), Names{});
}

}  // namespace
}  // namespace welkor
