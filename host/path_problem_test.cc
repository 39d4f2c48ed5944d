/*
 * Checks the sentences that explain why a DOS path can't be read or written, using real files in a
 * temporary directory. Paths go in upper-cased with backslashes, while the expected text has names
 * as they are spelled on disk, so the cases also exercise the lookup that ignores case. Tests that
 * change the current directory or the directory's mode put it back before they end.
 */
#include "host/path_problem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/testing/temp_dir.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::WriteWholeFile;

// The DOS spelling a batch file hands over: upper-cased, with "\".
std::string DosPath(const fs::path& path) {
  std::string text = UpperCopy(path.string());
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// A tree with each kind of obstacle; messages name paths as on disk.
struct Tree {
  TempDir temp;
  fs::path allfix = temp / "AllFix";
  fs::path stats = temp / "Stats";
  Tree() {
    fs::create_directories(allfix / "StatFile.Idx");  // a directory where a file belongs
    WriteWholeFile(allfix / "fareas.idx", "");
    fs::create_directories(stats);
    WriteWholeFile(stats / "F0000005.TXT", "");
    // WhyNotWritable looks at this mode bit itself, so the read-only answer is the same for root.
    fs::permissions(stats / "F0000005.TXT", fs::perms::owner_write, fs::perm_options::remove);
  }
};

TEST(PathProblem, NamesTheHostPathThatStandsInTheWay) {
  Tree tree;
  const fs::path& a = tree.allfix;
  const fs::path& s = tree.stats;
  // A missing name has no spelling on disk to borrow, so the message keeps the upper case of the
  // DOS path. It stops at the first missing step and doesn't mention "deeper".
  const std::string missing = tree.temp.path().string() + "/NOPE";
  // Where no obstacle is found, a general sentence is expected: F0000005.TXT opens for reading, so
  // the answer is "could not be read".
  struct Case {
    std::string dosPath;
    std::string readable, writable;
  } cases[] = {
      {DosPath(a) + "\\STATFILE.FIX", a.string() + " holds no file of that name",
       "writing into " + a.string() + " failed"},
      {DosPath(tree.temp / "nope" / "deeper") + "\\STATFILE.IDX", missing + " does not exist",
       missing + " does not exist"},
      {DosPath(a) + "\\STATFILE.IDX", (a / "StatFile.Idx").string() + " is a directory",
       (a / "StatFile.Idx").string() + " is a directory"},
      {DosPath(a / "fareas.idx") + "\\X", (a / "fareas.idx").string() + " is not a directory",
       (a / "fareas.idx").string() + " is not a directory"},
      {DosPath(s) + "\\F0000005.TXT", (s / "F0000005.TXT").string() + " could not be read",
       (s / "F0000005.TXT").string() + " is read-only"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WhyNotReadable(c.dosPath), c.readable) << c.dosPath;
    EXPECT_EQ(WhyNotWritable(c.dosPath), c.writable) << c.dosPath;
  }
}

TEST(PathProblem, RelativePathsAreNamedFromTheRoot) {
  TempDir temp;
  const fs::path previous = fs::current_path();
  fs::current_path(temp.path());
  const std::string reason = WhyNotReadable("FIDO\\STATFILE.IDX");
  // The current directory belongs to the whole process, so it is restored before anything is
  // compared.
  fs::current_path(previous);
  EXPECT_EQ(reason, fs::canonical(temp.path()).string() + "/FIDO does not exist");
}

TEST(PathProblem, PermissionsThatTheSystemRefuses) {
  if (geteuid() == 0) GTEST_SKIP() << "root may read and write anything";
  TempDir temp;
  WriteWholeFile(temp / "STATFILE.IDX", "");
  fs::permissions(temp / "STATFILE.IDX", fs::perms::none);
  // The directory keeps its search permission, so stat still finds the file and the refusal comes
  // from open.
  fs::permissions(temp.path(), fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(WhyNotReadable(DosPath(temp.path()) + "\\STATFILE.IDX"),
            (temp / "STATFILE.IDX").string() + ": Permission denied");
  EXPECT_EQ(WhyNotWritable(DosPath(temp.path()) + "\\F0000001.TXT"), temp.path().string() + ": Permission denied");
  // Entries can't be deleted from a directory without write permission.
  fs::permissions(temp.path(), fs::perms::owner_all);
}

}  // namespace
}  // namespace welkor
