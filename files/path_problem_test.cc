#include "files/path_problem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "files/file_system.h"
#include "files/input_file.h"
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
      {"\\SRV\\ALLFIX\\STATFILE.FIX", "/srv/AllFix holds no file of that name", "writing into /srv/AllFix failed"},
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
    EXPECT_EQ(WhyNotWritable(tree.names, c.dosPath), c.writable) << c.dosPath;
  }
  EXPECT_EQ(tree.files.OpenDescriptors(), 0);
}

TEST(PathProblem, PermissionsThatTheSystemRefuses) {
  Tree tree;
  tree.files.AddFile("/srv/Closed/STATFILE.IDX", "", 0);
  tree.files.SetMode("/srv/Closed", 0500);
  EXPECT_EQ(WhyNotRead(tree.names, "\\SRV\\CLOSED\\STATFILE.IDX"), "/srv/Closed/STATFILE.IDX: Permission denied");
  EXPECT_EQ(WhyNotWritable(tree.names, "\\SRV\\CLOSED\\F0000001.TXT"), "/srv/Closed: Permission denied");
}

// A failure of the host is named as it is; one that only says the name is
// missing or refused leaves the reason to what stands in the way.
TEST(PathProblem, TheHostsOwnFailureIsNamed) {
  Tree tree;
  const char* report = "\\SRV\\STATS\\F0000001.TXT";
  EXPECT_EQ(WhyNotWritable(tree.names, report, EMFILE), "/srv/Stats/F0000001.TXT: Too many open files");
  EXPECT_EQ(WhyNotWritable(tree.names, report, EFBIG), "/srv/Stats/F0000001.TXT: File too large");
  EXPECT_EQ(WhyNotWritable(tree.names, report, ETIMEDOUT),
            "/srv/Stats/.welkor.lock is held by another run, which has not let go of it in 10 minutes");
  EXPECT_EQ(WhyNotWritable(tree.names, report, EACCES), "writing into /srv/Stats failed");
  EXPECT_EQ(WhyNotWritable(tree.names, report, 0), "writing into /srv/Stats failed");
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
