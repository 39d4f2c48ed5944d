#include "files/entry_control.h"

#include <gtest/gtest.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "files/file_system_posix.h"
#include "files/input_file.h"
#include "files/report_commit.h"
#include "files/report_file.h"
#include "files/signal_cleanup.h"
#include "tests/testing/temp_dir.h"

// The host's own checks deciding, as the user who controls a directory: a
// run of root's among files of users that the host need not know (numbers
// only, so nothing is added to the system's user list).
namespace welkor {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

constexpr uid_t kKernelAttacker = 4321, kKernelSysop = 4322;
constexpr gid_t kKernelWeb = 4323;

bool OwnAs(const fs::path& path, uid_t user, gid_t group, mode_t mode) {
  return lchown(path.c_str(), user, group) == 0 && (fs::is_symlink(path) || chmod(path.c_str(), mode) == 0);
}

// The process works as root again: nothing was left switched.
bool FsIdsBackToRoot() {
  return static_cast<uid_t>(setfsuid(static_cast<uid_t>(-1))) == 0 &&
         static_cast<gid_t>(setfsgid(static_cast<gid_t>(-1))) == 0;
}

class KernelDecides : public ::testing::Test {
 protected:
  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "working as another user needs root";
    ASSERT_TRUE(OwnAs(temp.path(), 0, 0, 0755));
    fs::create_directory(temp / "attacker");
    ASSERT_TRUE(OwnAs(temp / "attacker", kKernelAttacker, kKernelAttacker, 0755));
    fs::create_directories(temp / "sysop" / "allfix");
    fs::create_directories(temp / "sysop" / "stats");
    fs::create_directories(temp / "sysop" / "www");
    for (const char* dir : {"sysop", "sysop/allfix", "sysop/stats", "sysop/www"}) {
      ASSERT_TRUE(OwnAs(temp / dir, kKernelSysop, kKernelSysop, 0700));
    }
  }

  std::string Dos(const fs::path& path) { return path.string(); }

  TempDir temp;
  PosixFileSystem host;
};

// Root's private file given a name in the attacker's own directory (moved
// there, or the only name left of a hard link): root reads it as the
// attacker, who may not.
TEST_F(KernelDecides, RootsFileInAnotherUsersDirectoryIsRefused) {
  WriteWholeFile(temp / "attacker" / "GRPFILE.IDX", "root's secret");
  ASSERT_TRUE(OwnAs(temp / "attacker" / "GRPFILE.IDX", 0, 0, 0600));
  NameCache names(host);
  FileResult<InputFile> file = InputFile::Open(names, Dos(temp / "attacker" / "GRPFILE.IDX"));
  ASSERT_FALSE(file);
  EXPECT_EQ(file.error().kind, FileErrorKind::Unsafe);
  EXPECT_EQ(file.error().detail, (temp / "attacker" / "GRPFILE.IDX").string() +
                                     ": Permission denied to user 4321, as whom the run works from " +
                                     (temp / "attacker").string() + " on");
  EXPECT_TRUE(FsIdsBackToRoot());
}

// What still works: root reads the sysop's own files in their private
// directory, a backup hard link beside them, and writes the reports there
// as the sysop, through their link into their web directory before the
// first copy exists, and over an older report keeping its owner, group and
// mode.
TEST_F(KernelDecides, RootWorksInTheSysopsDirectoriesAsTheSysop) {
  const fs::path allfix = temp / "sysop" / "allfix";
  WriteWholeFile(allfix / "SETUP.FIX", "the sysop's setup");
  ASSERT_TRUE(OwnAs(allfix / "SETUP.FIX", kKernelSysop, kKernelSysop, 0640));
  fs::create_hard_link(allfix / "SETUP.FIX", allfix / "SETUP.BAK");
  NameCache names(host);
  FileResult<InputFile> setup = InputFile::Open(names, Dos(allfix / "SETUP.FIX"));
  ASSERT_TRUE(setup);
  char bytes[5] = {};
  ASSERT_EQ(*setup->Read(bytes, 4), 4u);
  EXPECT_EQ(std::string(bytes), "the ");
  EXPECT_TRUE(FsIdsBackToRoot());

  const fs::path stats = temp / "sysop" / "stats";
  fs::create_symlink("../www/F0000001.TXT", stats / "F0000001.TXT");
  ASSERT_TRUE(OwnAs(stats / "F0000001.TXT", kKernelSysop, kKernelSysop, 0));
  WriteWholeFile(stats / "N0000001.TXT", "older");
  ASSERT_TRUE(OwnAs(stats / "N0000001.TXT", kKernelSysop, kKernelWeb, 0640));
  FileResult<ReportDirectory> directory = ReportDirectory::Open(names, Dos(stats / "F0000001.TXT"));
  ASSERT_TRUE(directory) << directory.error().detail;
  FileResult<ReportFile> file = directory->Create(Dos(stats / "F0000001.TXT"));
  FileResult<ReportFile> node = directory->Create(Dos(stats / "N0000001.TXT"));
  ASSERT_TRUE(file && node);
  file->WriteLine("file report");
  node->WriteLine("node report");
  ReportFile* const both[] = {&*file, &*node};
  ASSERT_TRUE(CommitReports(both));
  EXPECT_TRUE(FsIdsBackToRoot());
  EXPECT_TRUE(fs::is_symlink(stats / "F0000001.TXT"));
  EXPECT_EQ(ReadWholeFile(temp / "sysop" / "www" / "F0000001.TXT"), "file report\r\n");
  struct stat st {};
  ASSERT_EQ(stat((temp / "sysop" / "www" / "F0000001.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kKernelSysop);
  ASSERT_EQ(stat((stats / "N0000001.TXT").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kKernelSysop);
  EXPECT_EQ(st.st_gid, kKernelWeb);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ReadWholeFile(stats / "N0000001.TXT"), "node report\r\n");
}

// Another user's lock file in a directory that a group may write is
// refused at once, not waited for.
TEST_F(KernelDecides, AnotherUsersLockInAGroupDirectoryIsRefused) {
  fs::create_directory(temp / "team");
  ASSERT_TRUE(OwnAs(temp / "team", kKernelSysop, kKernelWeb, 02775));
  WriteWholeFile(temp / "team" / ".welkor.lock", "");
  ASSERT_TRUE(OwnAs(temp / "team" / ".welkor.lock", kKernelAttacker, kKernelWeb, 0644));
  NameCache names(host);
  FileResult<ReportDirectory> directory = ReportDirectory::Open(names, Dos(temp / "team" / "F0000001.TXT"), 60000);
  ASSERT_FALSE(directory);
  EXPECT_EQ(directory.error().kind, FileErrorKind::Unsafe);  // root writes nothing there
  EXPECT_TRUE(FsIdsBackToRoot());
}

// A signal that ends the run while it works as another user still removes
// the run's unfinished reports, also in a directory only root may write.
TEST_F(KernelDecides, UnfinishedReportsAreRemovedWhateverTheRunWorksAs) {
  fs::create_directory(temp / "rootonly");
  ASSERT_TRUE(OwnAs(temp / "rootonly", 0, 0, 0700));
  NameCache names(host);
  FileResult<ReportFile> report = ReportFile::Create(names, Dos(temp / "rootonly" / "F0000001.TXT"));
  ASSERT_TRUE(report);
  ASSERT_FALSE(fs::is_empty(temp / "rootonly"));
  {
    const ActingAs as(host, std::make_shared<const Identity>(Identity{kKernelSysop, kKernelSysop, {}}));
    ASSERT_TRUE(as.ok());
    DiscardUnfinishedReports();  // as the handler does
  }
  EXPECT_TRUE(fs::is_empty(temp / "rootonly"));
  EXPECT_TRUE(FsIdsBackToRoot());
}

}  // namespace
}  // namespace welkor
