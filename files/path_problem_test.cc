#include "files/path_problem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "files/file_system.h"
#include "files/input_file.h"
#include "files/report_file.h"
#include "files/testing/memory_file_system.h"
#include "tests/testing/temp_dir.h"

namespace welkor {
namespace {

namespace fs = std::filesystem;
using testing::MemoryFileSystem;

// Why the file `dosPath` could not be read, as the failure of its opening
// tells it; "" when it opens.
std::string WhyNotRead(NameCache& names, const std::string& dosPath) {
  const FileResult<InputFile> file = InputFile::Open(names, dosPath);
  return file ? std::string() : WhyNotReadable(names, dosPath, file.error());
}

// Why the report `dosPath` could not be made, as the failure tells it; ""
// when it is made.
std::string WhyNotMade(NameCache& names, const std::string& dosPath) {
  const FileResult<ReportFile> report = ReportFile::Create(names, dosPath);
  return report ? std::string() : WhyNotWritable(names, dosPath, report.error());
}

// A tree with each kind of obstacle; messages name paths as on disk.
struct Tree {
  MemoryFileSystem files;
  NameCache names{files};
  Tree() {
    files.AddDirectory("/srv/AllFix/StatFile.Idx");  // a directory where a file belongs
    files.AddFile("/srv/AllFix/fareas.idx", "");
    files.AddFile("/srv/Stats/F0000005.TXT", "", 0444);
    files.AddFile("/srv/web/report.txt", "");
    files.AddSymlink("/srv/Team/N0000005.TXT", "../web/report.txt");
    files.SetOwner("/srv/Team/N0000005.TXT", 4201, 4201);
    files.SetMode("/srv/Team", 0775);
    files.SetOwner("/srv/Team", 4200, 4200);
    files.AddFile("/tmp/stats/F0000001.TXT", "planted", 0666);
    files.SetMode("/tmp/stats", 01777);
    files.SetOwner("/tmp/stats/F0000001.TXT", 4202, 4202);
    files.SetOwner("/tmp/stats", 4200, 4200);
  }
};

TEST(PathProblem, NamesTheHostPathThatStandsInTheWay) {
  Tree tree;
  const struct {
    std::string dosPath;
    std::string readable, writable;
  } cases[] = {
      {"\\SRV\\ALLFIX\\STATFILE.FIX", "/srv/AllFix holds no file of that name", ""},
      {"C:\\SRV\\NOPE\\DEEPER\\STATFILE.IDX", "/srv/NOPE does not exist", "/srv/NOPE does not exist"},
      {"\\SRV\\ALLFIX\\STATFILE.IDX", "/srv/AllFix/StatFile.Idx is a directory",
       "/srv/AllFix/StatFile.Idx is a directory"},
      {"\\SRV\\ALLFIX\\FAREAS.IDX\\X", "/srv/AllFix/fareas.idx is not a directory",
       "/srv/AllFix/fareas.idx is not a directory"},
      {"\\SRV\\STATS\\F0000005.TXT", "", "/srv/Stats/F0000005.TXT is read-only"},
      // Another user's entry in a directory that several users may write:
      // the directory, its owner and its other writers are named.
      {"\\SRV\\TEAM\\N0000005.TXT",
       "/srv/Team/N0000005.TXT is a symbolic link of user 4201 in /srv/Team, which belongs to user 4200 and "
       "which its group 4200 may also write: not used",
       "/srv/Team/N0000005.TXT is a symbolic link of user 4201 in /srv/Team, which belongs to user 4200 and "
       "which its group 4200 may also write: not used"},
      {"\\TMP\\STATS\\F0000001.TXT",
       "/tmp/stats/F0000001.TXT is a file of user 4202 in /tmp/stats, which belongs to user 4200 and which "
       "its group 4200 and every user may also write: not used",
       "/tmp/stats/F0000001.TXT is a file of user 4202 in /tmp/stats, which belongs to user 4200 and which "
       "its group 4200 and every user may also write: not used"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WhyNotRead(tree.names, c.dosPath), c.readable) << c.dosPath;
    EXPECT_EQ(WhyNotMade(tree.names, c.dosPath), c.writable) << c.dosPath;
  }
  EXPECT_EQ(tree.files.OpenDescriptors(), 0);
}

TEST(PathProblem, PermissionsThatTheSystemRefuses) {
  Tree tree;
  tree.files.AddFile("/srv/Closed/STATFILE.IDX", "", 0);
  tree.files.SetMode("/srv/Closed", 0500);
  EXPECT_EQ(WhyNotRead(tree.names, "\\SRV\\CLOSED\\STATFILE.IDX"), "/srv/Closed/STATFILE.IDX: Permission denied");
  EXPECT_EQ(WhyNotMade(tree.names, "\\SRV\\CLOSED\\F0000001.TXT"), "/srv/Closed: Permission denied");
  // A read-only report is told before the directory that refused the lock.
  tree.files.SetMode("/srv/Closed", 0700);
  tree.files.AddFile("/srv/Closed/F0000002.TXT", "", 0444);
  tree.files.SetMode("/srv/Closed", 0500);
  EXPECT_EQ(WhyNotMade(tree.names, "\\SRV\\CLOSED\\F0000002.TXT"), "/srv/Closed/F0000002.TXT is read-only");
}

// A failure of the host is named as it is; one that only says the name is
// missing or refused is the directory's where the file was made there, and
// otherwise tells nothing more.
TEST(PathProblem, TheHostsOwnFailureIsNamed) {
  const std::string report = "/srv/Stats/F0000001.TXT";
  const struct {
    int failure;
    bool inDirectory;
    std::string text;
  } cases[] = {
      {EMFILE, false, report + ": Too many open files"},
      {EFBIG, true, report + ": File too large"},
      {EACCES, true, "/srv/Stats: Permission denied"},
      {EPERM, true, "/srv/Stats: Operation not permitted"},
      {EACCES, false, "writing into /srv/Stats failed"},
      {EEXIST, true, "writing into /srv/Stats failed"},
      {0, false, "writing into /srv/Stats failed"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteFailureText(kPosixPaths, report, c.failure, c.inDirectory), c.text) << c.failure;
  }
  EXPECT_EQ(WriteFailureText(kPosixPaths, "", EIO, false), "no file name was given");
}

TEST(PathProblem, RelativePathsAreNamedFromTheRoot) {
  testing::TempDir temp;
  const fs::path previous = fs::current_path();
  fs::current_path(temp.path());
  NameCache names(HostFileSystem());
  const std::string reason = WhyNotRead(names, "FIDO\\STATFILE.IDX");
  fs::current_path(previous);
  EXPECT_EQ(reason, (fs::canonical(temp.path()) / "FIDO").string() + " does not exist");
}

}  // namespace
}  // namespace welkor
