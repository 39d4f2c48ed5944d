#include "files/safe_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "files/file_system_posix.h"
#include "files/input_file.h"
#include "files/path_problem.h"
#include "files/report_commit.h"
#include "files/report_file.h"
#include "tests/testing/temp_dir.h"

// Another user's links, files and lock files, met by a run of root's: the
// cases of the safe-path rule (safe_path.h), played with the user nobody.
namespace welkor {
namespace {

namespace fs = std::filesystem;
using testing::EntryNames;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

constexpr uid_t kNobody = 65534;

// Runs `make` in a child process as the user nobody; true when it gave true.
bool AsNobody(const std::function<bool()>& make) {
  const pid_t child = fork();
  if (child == 0) {
    const bool ok = setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0 && make();
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Chmod(const fs::path& path, mode_t mode) { return chmod(path.c_str(), mode) == 0; }

std::string Dos(const fs::path& path) { return path.string(); }

class SafePaths : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "playing another user (nobody) needs root";
    ASSERT_TRUE(Chmod(temp.path(), 0755));
    fs::create_directory(temp / "secret");
    ASSERT_TRUE(Chmod(temp / "secret", 0700));
    WriteWholeFile(temp / "secret" / "passwd", "root's own");
    ASSERT_TRUE(Chmod(temp / "secret" / "passwd", 0600));
    fs::create_directory(temp / "sh");  // shared: sticky and world-writable, as /tmp
    ASSERT_TRUE(Chmod(temp / "sh", 01777));
    fs::create_directory(temp / "nobody");  // nobody's own directory
    ASSERT_EQ(chown((temp / "nobody").c_str(), kNobody, kNobody), 0);
  }

  std::string Report(const char* directory) { return Dos(temp / directory) + "\\F0000001.TXT"; }

  TempDir temp;
  PosixFileSystem host;
};

// A link of the directory's owner onto root's own file is followed as
// that user, who may not go there: refused, saying which link, whose, where
// it leads and as whom the run worked there.
TEST_F(SafePaths, AnotherUsersReportLinkOntoRootsFileIsRefused) {
  const fs::path link = temp / "nobody" / "F0000001.TXT";
  ASSERT_TRUE(AsNobody([&] { return symlink((temp / "secret" / "passwd").c_str(), link.c_str()) == 0; }));
  NameCache names(host);
  FileResult<ReportFile> report = ReportFile::Create(names, Report("nobody"));
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().kind, FileErrorKind::Unsafe);
  EXPECT_EQ(ReadWholeFile(temp / "secret" / "passwd"), "root's own");
  EXPECT_EQ(report.error().detail, link.string() + " is a symbolic link of nobody (65534) that leads to " +
                                       (temp / "secret" / "passwd").string() + "; " +
                                       (temp / "secret" / "passwd").string() +
                                       ": Permission denied to nobody (65534), as whom the run works from " +
                                       link.string() + " on");
  EXPECT_EQ(EntryNames(temp / "nobody"), (std::set<std::string>{"F0000001.TXT"}));
}

// The links that still lead: the runner's own, root's, and another user's
// onto that user's own file.
TEST_F(SafePaths, LinksOntoTheirOwnersFilesAreFollowed) {
  fs::create_directory(temp / "www");
  ASSERT_EQ(chown((temp / "www").c_str(), kNobody, kNobody), 0);
  ASSERT_TRUE(AsNobody([&] {
    const int fd = open((temp / "www" / "stats.txt").c_str(), O_CREAT | O_WRONLY, 0644);
    return fd >= 0 && close(fd) == 0 &&
           symlink((temp / "www" / "stats.txt").c_str(), (temp / "nobody" / "F0000001.TXT").c_str()) == 0;
  }));
  NameCache names(host);
  FileResult<ReportFile> report = ReportFile::Create(names, Report("nobody"));
  ASSERT_TRUE(report);
  report->WriteLine("the report");
  ASSERT_TRUE(report->Commit());
  EXPECT_EQ(ReadWholeFile(temp / "www" / "stats.txt"), "the report\r\n");
  struct stat st {};
  ASSERT_EQ(stat((temp / "www" / "stats.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);  // still the sysop's

  // Root's own link to root's directory.
  fs::create_directory_symlink(temp / "secret", temp / "private");
  FileResult<ReportFile> own = ReportFile::Create(names, Report("private"));
  ASSERT_TRUE(own);
  own->WriteLine("root's report");
  ASSERT_TRUE(own->Commit());
  EXPECT_EQ(ReadWholeFile(temp / "secret" / "F0000001.TXT"), "root's report\r\n");
}

// The report directory itself as another user's link to a directory
// of root's.
TEST_F(SafePaths, AnotherUsersLinkAsTheReportDirectoryIsRefused) {
  ASSERT_TRUE(AsNobody([&] { return symlink((temp / "secret").c_str(), (temp / "sh" / "reports").c_str()) == 0; }));
  NameCache names(host);
  FileResult<ReportDirectory> directory = ReportDirectory::Open(names, Report("sh\\reports"));
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().kind, FileErrorKind::Unsafe);
  EXPECT_EQ(EntryNames(temp / "secret"), (std::set<std::string>{"passwd"}));
  EXPECT_EQ(directory.error().detail,
            (temp / "sh" / "reports").string() + " is a symbolic link of nobody (65534) in " + (temp / "sh").string() +
                ", which belongs to root (0) and which its group root (0) and every user may also write: not used");
}

// A link or a hard link: an Allfix file that another user put where root
// reads it, leading to a file they cannot read, is never opened.
TEST_F(SafePaths, AnotherUsersLinkOrHardLinkToRootsFileIsNotRead) {
  ASSERT_TRUE(
      AsNobody([&] { return symlink((temp / "secret" / "passwd").c_str(), (temp / "sh" / "GRPFILE.IDX").c_str()) == 0; }));
  // What nobody could do with fs.protected_hardlinks at 0, made here by root.
  ASSERT_EQ(link((temp / "secret" / "passwd").c_str(), (temp / "nobody" / "SETUP.FIX").c_str()), 0);
  NameCache names(host);
  for (const char* path : {"sh\\GRPFILE.IDX", "nobody\\SETUP.FIX"}) {
    const FileResult<InputFile> file = InputFile::Open(names, Dos(temp.path()) + "\\" + path);
    ASSERT_FALSE(file) << path;
    EXPECT_EQ(file.error().kind, FileErrorKind::Unsafe) << path;
    EXPECT_TRUE(EndsTheRun(file.error())) << path;
    // Nor is it taken for the help file that the toolkit may open.
    EXPECT_FALSE(CanOpenForReadWrite(names, Dos(temp.path()) + "\\" + path)) << path;
  }
}

// What still reads: the sysop's own files in the sysop's directory or in a
// directory of root's, root's links, another user's link onto their own
// file.
TEST_F(SafePaths, TheSysopsFilesAreRead) {
  ASSERT_TRUE(AsNobody([&] {
    const int fd = open((temp / "nobody" / "SETUP.FIX").c_str(), O_CREAT | O_WRONLY, 0600);
    return fd >= 0 && write(fd, "sysop", 5) == 5 && close(fd) == 0 &&
           symlink((temp / "nobody" / "SETUP.FIX").c_str(), (temp / "nobody" / "NODEFILE.FIX").c_str()) == 0;
  }));
  fs::create_directory(temp / "allfix");
  ASSERT_EQ(rename((temp / "nobody" / "SETUP.FIX").c_str(), (temp / "allfix" / "SETUP.FIX").c_str()), 0);
  ASSERT_TRUE(AsNobody([&] {
    const int fd = open((temp / "nobody" / "SETUP.FIX").c_str(), O_CREAT | O_WRONLY, 0600);
    return fd >= 0 && write(fd, "sysop", 5) == 5 && close(fd) == 0;
  }));
  fs::create_symlink(temp / "secret" / "passwd", temp / "allfix" / "GRPFILE.IDX");
  NameCache names(host);
  for (const char* path : {"nobody\\SETUP.FIX", "nobody\\NODEFILE.FIX", "allfix\\SETUP.FIX", "allfix\\GRPFILE.IDX"}) {
    EXPECT_TRUE(InputFile::Open(names, Dos(temp.path()) + "\\" + path)) << path;
  }
}

// Another user's lock file, or anything else of that name, in a
// directory that others may write is refused at once and named; it stays.
TEST_F(SafePaths, AStrangersLockIsRefusedAtOnce) {
  ASSERT_TRUE(AsNobody([&] {
    const int fd = open((temp / "sh" / ".welkor.lock").c_str(), O_CREAT | O_WRONLY, 0644);
    return fd >= 0 && close(fd) == 0 && mkdir((temp / "nobody" / ".welkor.lock").c_str(), 0755) == 0;
  }));
  ASSERT_TRUE(Chmod(temp / "nobody", 01777));
  NameCache names(host);
  struct {
    const char* directory;
    const char* why;
  } cases[] = {
      {"sh", " is a regular file of nobody (65534), neither this run's user nor the directory's owner"},
      {"nobody", " is a directory of nobody (65534), not a lock file"},
  };
  for (const auto& c : cases) {
    // Refused, not waited for (200 ms would end in ETIMEDOUT).
    FileResult<ReportDirectory> directory = ReportDirectory::Open(names, Report(c.directory), 200);
    ASSERT_FALSE(directory) << c.directory;
    EXPECT_EQ(directory.error().kind, FileErrorKind::Refused) << c.directory;
    EXPECT_EQ(directory.error().detail,
              (temp / c.directory / ".welkor.lock").string() + c.why + ": refused as the lock of the reports");
    EXPECT_TRUE(fs::exists(temp / c.directory / ".welkor.lock")) << c.directory;
  }
}

// In a shared directory, files named like the run's temporary files
// but of another user are not the run's to remove.
TEST_F(SafePaths, OnlyTheRunnersOwnLeftoversAreRemoved) {
  const std::set<std::string> planted = {".F0000001.TXT.0123456789abcdef", ".F0000001.TXT.99999999-1"};
  ASSERT_TRUE(AsNobody([&] {
    for (const std::string& name : planted) {
      const int fd = open((temp / "sh" / name).c_str(), O_CREAT | O_WRONLY, 0644);
      if (fd < 0 || close(fd) != 0) return false;
    }
    return true;
  }));
  WriteWholeFile(temp / "sh" / ".F0000001.TXT.fedcba9876543210", "root's own leftover");
  NameCache names(host);
  FileResult<ReportFile> report = ReportFile::Create(names, Report("sh"));
  ASSERT_TRUE(report);
  ASSERT_TRUE(report->Commit());
  std::set<std::string> expected = planted;
  expected.insert("F0000001.TXT");
  EXPECT_EQ(EntryNames(temp / "sh"), expected);
}

// A signal ignored when the run started (nohup, "&" in a script)
// that comes during the commit ends nothing: the reports are put in place.
TEST(IgnoredSignals, AnIgnoredSignalDuringTheCommitEndsNothing) {
  TempDir temp;
  WriteWholeFile(temp / "F0000001.TXT", "old file report");
  WriteWholeFile(temp / "N0000001.TXT", "old node report");
  for (const int signo : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
    const pid_t child = fork();
    if (child == 0) {
      signal(signo, SIG_IGN);
      static int raised;
      raised = signo;
      class SignalledAfterTheFirst : public PosixFileSystem {
       public:
        FileOutcome RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) override {
          FileOutcome result = PosixFileSystem::RenameAt(fromDir, from, toDir, to);
          if (to == "F0000001.TXT" && from.starts_with(".F0000001.TXT.")) raise(raised);
          return result;
        }
      } host;
      NameCache names(host);
      FileResult<ReportDirectory> dir = ReportDirectory::Open(names, temp.path().string() + "\\F0000001.TXT");
      if (!dir) _exit(2);
      FileResult<ReportFile> file = dir->Create(temp.path().string() + "\\F0000001.TXT");
      FileResult<ReportFile> node = dir->Create(temp.path().string() + "\\N0000001.TXT");
      if (!file || !node) _exit(3);
      file->WriteLine("new file report");
      node->WriteLine("new node report");
      ReportFile* const both[] = {&*file, &*node};
      const bool placed = static_cast<bool>(CommitReports(both));
      file = FileError{};
      node = FileError{};
      dir = FileError{};  // the lock goes
      _exit(placed ? 0 : 4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << strsignal(signo) << ": " << status;
    EXPECT_EQ(ReadWholeFile(temp / "F0000001.TXT"), "new file report\r\n") << strsignal(signo);
    EXPECT_EQ(EntryNames(temp.path()), (std::set<std::string>{"F0000001.TXT", "N0000001.TXT"})) << strsignal(signo);
    WriteWholeFile(temp / "F0000001.TXT", "old file report");
  }
}

// The leftovers swept are those of the directory the run opened,
// even when another directory took its path meanwhile.
TEST(Leftovers, AreFoundThroughTheDirectoryTheRunOpened) {
  TempDir temp;
  fs::create_directory(temp / "r");
  WriteWholeFile(temp / "r" / ".F0000001.TXT.0123456789abcdef", "left by an ended run");
  PosixFileSystem host;
  NameCache names(host);
  FileResult<ReportDirectory> dir = ReportDirectory::Open(names, (temp / "r").string() + "\\F0000001.TXT");
  ASSERT_TRUE(dir);
  fs::rename(temp / "r", temp / "moved");
  fs::create_directory(temp / "r");
  WriteWholeFile(temp / "r" / ".F0000001.TXT.fedcba9876543210", "not in the run's directory");
  FileResult<ReportFile> report = dir->Create((temp / "r").string() + "\\F0000001.TXT");
  ASSERT_TRUE(report);
  EXPECT_EQ(EntryNames(temp / "r"), (std::set<std::string>{".F0000001.TXT.fedcba9876543210"}));
  EXPECT_FALSE(fs::exists(temp / "moved" / ".F0000001.TXT.0123456789abcdef"));
}

}  // namespace
}  // namespace welkor
