#include "files/file_system_posix.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/input_file.h"
#include "files/report_commit.h"
#include "files/report_file.h"
#include "tests/testing/temp_dir.h"

// What only the host's own file system can show: FIFOs, time stamps that
// come from the clock, size limits, real processes.
namespace welkor {
namespace {

namespace fs = std::filesystem;
using testing::EntryNames;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

std::string Contents(NameCache& names, const std::string& dosPath) {
  FileResult<InputFile> file = InputFile::Open(names, dosPath);
  if (!file) return "(missing)";
  std::string bytes(static_cast<std::size_t>(file->Size()), '\0');
  bytes.resize(*file->Read(bytes.data(), bytes.size()));
  return bytes;
}

TEST(PosixFileSystem, AFifoIsNeitherWaitedForNorOpened) {
  TempDir temp;
  // Nobody opens the FIFO for writing, so an open that waited for a writer would hang the test
  // here.
  ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
  PosixFileSystem host;
  NameCache names(host);
  const FileResult<InputFile> file = InputFile::Open(names, temp.path().string() + "\\PIPE");
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, FileErrorKind::NotRegularFile);
  EXPECT_FALSE(CanOpenForReadWrite(names, temp.path().string() + "\\PIPE"));
}

// Directories that have not changed for a while are not listed again; a
// change still shows at the next open.
TEST(PosixFileSystem, ChangesInDirectoriesListedBeforeAreNoticed) {
  TempDir temp;
  fs::create_directories(temp / "AllFix");
  WriteWholeFile(temp / "AllFix" / "Fareas.Idx", "one");
  // Makes directories look long unchanged by setting their time stamps back an hour. The recursive
  // iterator does not yield its starting directory, so that one is set separately at the end.
  const auto age = [&] {
    const auto hourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
      if (entry.is_directory()) fs::last_write_time(entry.path(), hourAgo);
    }
    fs::last_write_time(temp.path(), hourAgo);
  };
  PosixFileSystem host;
  NameCache names(host);
  const std::string dir = temp.path().string() + "\\ALLFIX\\";
  age();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Contents(names, dir + "FAREAS.IDX"), "one");
  // A miss is asked for as well, so that the file created next has to show up despite it.
  EXPECT_EQ(Contents(names, dir + "GRPFILE.IDX"), "(missing)");

  // Creating the file moves the directory's time stamp from an hour ago to now.
  WriteWholeFile(temp / "AllFix" / "grpfile.idx", "groups");
  EXPECT_EQ(Contents(names, dir + "GRPFILE.IDX"), "groups");
  age();
  EXPECT_EQ(Contents(names, dir + "GRPFILE.IDX"), "groups");
  // "Fareas.Idx" and "FAREAS.IDX" now both exist, and the exact spelling must win. Once it is
  // removed below, the lookup must fall back to the other one, "one".
  WriteWholeFile(temp / "AllFix" / "FAREAS.IDX", "exact");
  EXPECT_EQ(Contents(names, dir + "FAREAS.IDX"), "exact");
  age();
  EXPECT_EQ(Contents(names, dir + "FAREAS.IDX"), "exact");
  fs::remove(temp / "AllFix" / "FAREAS.IDX");
  EXPECT_EQ(Contents(names, dir + "FAREAS.IDX"), "one");
  age();
  EXPECT_EQ(Contents(names, dir + "FAREAS.IDX"), "one");
  // The directory itself is swapped: the name now leads to a different one, also aged, and the
  // files of the old one must no longer be found.
  fs::rename(temp / "AllFix", temp / "Elsewhere");
  fs::create_directories(temp / "ALLFIX");
  WriteWholeFile(temp / "ALLFIX" / "fareas.idx", "two");
  age();
  EXPECT_EQ(Contents(names, dir + "FAREAS.IDX"), "two");
}

// Lowers the file size limit so that writes fail with EFBIG, as they do
// with SIGXFSZ ignored, and restores both.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // Ignored before the limit is lowered, since SIGXFSZ ends the process by default.
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    // Only the soft limit goes down. With the hard limit untouched, the destructor can raise it
    // again without privileges.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = nullptr;
};

TEST(PosixFileSystem, AReportOverTheSizeLimitLeavesTheOldOne) {
  TempDir temp;
  WriteWholeFile(temp / "F0000001.TXT", "old report");
  PosixFileSystem host;
  NameCache names(host);
  {
    FileSizeLimit limit(1000);
    FileResult<ReportFile> report = ReportFile::Create(names, temp.path().string() + "\\F0000001.TXT");
    ASSERT_TRUE(report);
    for (int i = 0; i < 1000; ++i) report->WriteLine(std::string(78, 'x'));
    EXPECT_FALSE(report->Commit());
  }
  EXPECT_EQ(ReadWholeFile(temp / "F0000001.TXT"), "old report");
  EXPECT_EQ(EntryNames(temp.path()), std::set<std::string>{"F0000001.TXT"});
}

// A report of several pieces has its disk blocks set aside ahead of its
// writes: what lay beyond its end is given back when it is finished, and
// setting aside past the size limit neither ends the process nor lets the
// report through.
TEST(PosixFileSystem, ALargeReportKeepsNoBlocksBeyondItsEnd) {
  TempDir temp;
  WriteWholeFile(temp / "F0000001.TXT", "old report");
  PosixFileSystem host;
  NameCache names(host);
  const std::string line(78, 'x');
  constexpr int kLines = 40000;  // 3.2 MB: several pieces, within one reservation
  {
    FileSizeLimit limit(2 * 1024 * 1024);
    FileResult<ReportFile> report = ReportFile::Create(names, temp.path().string() + "\\F0000001.TXT");
    ASSERT_TRUE(report);
    for (int i = 0; i < kLines; ++i) report->WriteLine(line);
    EXPECT_FALSE(report->Commit());
  }
  EXPECT_EQ(ReadWholeFile(temp / "F0000001.TXT"), "old report");
  EXPECT_EQ(EntryNames(temp.path()), std::set<std::string>{"F0000001.TXT"});

  FileResult<ReportFile> report = ReportFile::Create(names, temp.path().string() + "\\F0000001.TXT");
  ASSERT_TRUE(report);
  for (int i = 0; i < kLines; ++i) report->WriteLine(line);
  ASSERT_TRUE(report->Commit());
  struct stat status{};
  ASSERT_EQ(stat((temp / "F0000001.TXT").c_str(), &status), 0);
  EXPECT_EQ(status.st_size, int64_t{kLines} * 80);
  constexpr int64_t kSlack = 64 * 1024;  // the last block, whatever the file system's block size
  EXPECT_LE(int64_t{status.st_blocks} * 512, status.st_size + kSlack);
}

// The pages of the file that resident in memory (mincore), of its first
// `bytes`.
std::size_t ResidentPages(const fs::path& file, std::size_t bytes) {
  const int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  void* map = mmap(nullptr, bytes, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (map == MAP_FAILED) return 0;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  std::vector<unsigned char> resident((bytes + page - 1) / page);
  std::size_t count = 0;
  if (mincore(map, bytes, resident.data()) == 0) {
    for (const unsigned char r : resident) count += r & 1;
  }
  munmap(map, bytes);
  return count;
}

// A report about to be replaced gives up its pages in memory when its
// successor is created (not its contents: a run that fails keeps it whole),
// and the files beside it keep theirs.
TEST(PosixFileSystem, TheReplacedReportsPagesAreGivenUpNotItsContents) {
  TempDir temp;
  std::string old;
  for (int i = 0; old.size() < 1024 * 1024; ++i) old += "old row " + std::to_string(i) + "\r\n";
  for (const char* name : {"F0000001.TXT", "N0000001.TXT"}) {
    WriteWholeFile(temp / name, old);
    const int fd = open((temp / name).c_str(), O_RDONLY);  // on the device, as a run leaves its reports
    ASSERT_GE(fd, 0);
    ASSERT_EQ(fsync(fd), 0);
    close(fd);
  }
  ASSERT_EQ(ReadWholeFile(temp / "F0000001.TXT"), old);  // both in memory now
  ASSERT_EQ(ReadWholeFile(temp / "N0000001.TXT"), old);
  const std::size_t pages = ResidentPages(temp / "F0000001.TXT", old.size());
  if (pages == 0) GTEST_SKIP() << "this file system shows no pages in memory";
  PosixFileSystem host;
  NameCache names(host);
  {
    FileResult<ReportFile> report = ReportFile::Create(names, temp.path().string() + "\\F0000001.TXT");
    ASSERT_TRUE(report);
    EXPECT_LT(ResidentPages(temp / "F0000001.TXT", old.size()), pages / 2);
    EXPECT_EQ(ResidentPages(temp / "N0000001.TXT", old.size()), pages);
    report->WriteLine("new report");
  }  // not committed
  EXPECT_EQ(ReadWholeFile(temp / "F0000001.TXT"), old);
  EXPECT_EQ(EntryNames(temp.path()), (std::set<std::string>{"F0000001.TXT", "N0000001.TXT"}));
}

TEST(PosixFileSystem, AReplacedReportKeepsItsModeAndALinkIsWrittenThrough) {
  TempDir temp;
  fs::create_directories(temp / "web");
  WriteWholeFile(temp / "web" / "report.txt", "old");
  chmod((temp / "web" / "report.txt").c_str(), 0640);
  fs::create_symlink(temp / "web" / "report.txt", temp / "F0000001.TXT");
  PosixFileSystem host;
  NameCache names(host);
  FileResult<ReportFile> report = ReportFile::Create(names, temp.path().string() + "\\F0000001.TXT");
  ASSERT_TRUE(report);
  report->WriteLine("new");
  ASSERT_TRUE(report->Commit());
  EXPECT_TRUE(fs::is_symlink(temp / "F0000001.TXT"));
  EXPECT_EQ(ReadWholeFile(temp / "web" / "report.txt"), "new\r\n");
  EXPECT_EQ(EntryNames(temp / "web"), std::set<std::string>{"report.txt"});
  struct stat st;
  ASSERT_EQ(stat((temp / "web" / "report.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// The pid of a process that has ended and been waited for.
pid_t EndedProcess() {
  const pid_t child = fork();
  // _exit skips the exit handlers and buffers the child inherited from the test program.
  if (child == 0) _exit(0);
  int status = 0;
  // Without the wait the child would stay a zombie, which ProcessExists still reports as existing.
  waitpid(child, &status, 0);
  return child;
}

TEST(PosixFileSystem, LeftoversOfEndedProcessesGo) {
  PosixFileSystem host;
  const pid_t ended = EndedProcess();
  EXPECT_FALSE(host.ProcessExists(ended));
  EXPECT_TRUE(host.ProcessExists(getpid()));
  EXPECT_TRUE(host.ProcessExists(1));  // perhaps another user's: it exists all the same

  TempDir temp;
  const std::string left = ".F0000001.TXT." + std::to_string(ended) + "-1";
  const std::string running = ".F0000001.TXT." + std::to_string(getppid()) + "-1";
  WriteWholeFile(temp / left, "half");
  WriteWholeFile(temp / running, "half");
  NameCache names(host);
  FileResult<ReportFile> report = ReportFile::Create(names, temp.path().string() + "\\F0000001.TXT");
  ASSERT_TRUE(report);
  ASSERT_TRUE(report->Commit());
  EXPECT_EQ(EntryNames(temp.path()), (std::set<std::string>{"F0000001.TXT", running}));
}

// What the lock of a temporary file says holds across processes: a file
// another process holds locked is kept whatever its name says, one that
// no one holds goes.
TEST(PosixFileSystem, ALockedLeftoverIsKeptAcrossProcesses) {
  TempDir temp;
  const std::string held = ".F0000001.TXT.0123456789abcdef";
  const std::string left = ".F0000001.TXT.fedcba9876543210";
  WriteWholeFile(temp / held, "being written");
  WriteWholeFile(temp / left, "abandoned");
  int ready[2];
  int release[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(release), 0);
  const pid_t other = fork();
  if (other == 0) {
    PosixFileSystem host;
    const int dir = *host.OpenDirectory(temp.path().string());
    const int fd = *host.OpenAt(dir, held, true);
    char byte = host.Lock(fd, FileSystem::LockKind::Exclusive, false).error().code == 0 ? 'y' : 'n';
    if (write(ready[1], &byte, 1) != 1 || read(release[0], &byte, 1) != 1) _exit(1);
    _exit(0);
  }
  char byte = 0;
  ASSERT_EQ(read(ready[0], &byte, 1), 1);
  EXPECT_EQ(byte, 'y');
  PosixFileSystem host;
  NameCache names(host);
  FileResult<ReportFile> report = ReportFile::Create(names, temp.path().string() + "\\F0000001.TXT");
  ASSERT_TRUE(report);
  ASSERT_TRUE(report->Commit());
  EXPECT_EQ(EntryNames(temp.path()), (std::set<std::string>{"F0000001.TXT", held}));
  ASSERT_EQ(write(release[1], &byte, 1), 1);
  int status = 0;
  waitpid(other, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) close(fd);
}

// An ending signal that comes between the two renames waits, and the
// commit is undone before it ends the process: both older reports stay, and
// nothing else is left.
TEST(PosixFileSystem, ASignalBetweenTheRenamesKeepsBothOlderReports) {
  TempDir temp;
  WriteWholeFile(temp / "F0000001.TXT", "old file report");
  WriteWholeFile(temp / "N0000001.TXT", "old node report");
  const pid_t child = fork();
  if (child == 0) {
    class SignalledAfterTheFirst : public PosixFileSystem {
     public:
      FileOutcome RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) override {
        FileOutcome result = PosixFileSystem::RenameAt(fromDir, from, toDir, to);
        if (to == "F0000001.TXT" && from.starts_with(".F0000001.TXT.")) raise(SIGTERM);
        return result;
      }
    } host;
    struct sigaction action {};
    action.sa_handler = [](int) {
      DiscardUnfinishedReports();
      signal(SIGTERM, SIG_DFL);
      raise(SIGTERM);
    };
    sigaction(SIGTERM, &action, nullptr);
    NameCache names(host);
    FileResult<ReportDirectory> dir = ReportDirectory::Open(names, temp.path().string() + "\\F0000001.TXT");
    if (!dir) _exit(2);
    FileResult<ReportFile> file = dir->Create(temp.path().string() + "\\F0000001.TXT");
    FileResult<ReportFile> node = dir->Create(temp.path().string() + "\\N0000001.TXT");
    if (!file || !node) _exit(3);
    file->WriteLine("new file report");
    node->WriteLine("new node report");
    ReportFile* const both[] = {&*file, &*node};
    CommitReports(both);
    _exit(0);  // not reached: the signal ends it
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(ReadWholeFile(temp / "F0000001.TXT"), "old file report");
  EXPECT_EQ(ReadWholeFile(temp / "N0000001.TXT"), "old node report");
  EXPECT_EQ(EntryNames(temp.path()), (std::set<std::string>{"F0000001.TXT", "N0000001.TXT"}));
}

}  // namespace
}  // namespace welkor
