#include "files/dos_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace welkor {
namespace {

TEST(DosPath, SplitsAtBothSeparatorsAfterTheDrive) {
  const struct {
    const char* path;
    bool absolute, trailing;
    std::vector<std::string> components;
  } cases[] = {
      {"C:\\FIDO\\ALLFIX\\", true, true, {"FIDO", "ALLFIX"}},
      {"c:/fido//allfix", true, false, {"fido", "allfix"}},
      {"C:FIDO\\X.TXT", false, false, {"FIDO", "X.TXT"}},  // relative to the current directory
      {"\\\\a\\/b", true, false, {"a", "b"}},
      {"1:\\A", false, false, {"1:", "A"}},  // not a drive letter
      {"C:", false, false, {}},
      {"", false, false, {}},
      {"\\", true, true, {}},
      {"..\\.\\x", false, false, {"..", ".", "x"}},
  };
  for (const auto& c : cases) {
    const DosPath path = SplitDosPath(c.path);
    EXPECT_EQ(path.absolute, c.absolute) << c.path;
    EXPECT_EQ(path.trailingSeparator, c.trailing) << c.path;
    EXPECT_EQ(std::vector<std::string>(path.components.begin(), path.components.end()), c.components) << c.path;
  }
}

TEST(DosPath, FileNameAndDirectory) {
  const struct {
    const char* path;
    const char* directory;
    const char* name;
  } cases[] = {
      {"C:\\FIDO\\F0000001.TXT", "\\FIDO\\", "F0000001.TXT"},
      {"/stats/N0000005.TXT", "/stats/", "N0000005.TXT"},
      {"d:X", "", "X"},
      {"X", "", "X"},
      {"\\FIDO\\", "\\FIDO\\", ""},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    const DosFileName parts = SplitFileName(c.path);
    EXPECT_EQ(parts.directory, c.directory) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
  }
}

TEST(DosPath, FoldsOnlyAToZ) {
  EXPECT_EQ(FoldCase("StatFile.Idx"), "STATFILE.IDX");
  EXPECT_EQ(FoldCase("h\xe4_@[`{z"), "H\xe4_@[`{Z");
  EXPECT_EQ(FoldCase(std::string(300, 'a')), std::string(300, 'A'));  // no length cut
}

TEST(DosPath, HostPaths) {
  EXPECT_EQ(JoinHostPath(".", "X"), "X");
  EXPECT_EQ(JoinHostPath("/", "X"), "/X");
  EXPECT_EQ(JoinHostPath("/a", "X"), "/a/X");
  EXPECT_EQ(HostDirectoryOf("/a/X"), "/a");
  EXPECT_EQ(HostDirectoryOf("/X"), "/");
  EXPECT_EQ(HostDirectoryOf("X"), ".");
}

}  // namespace
}  // namespace welkor
