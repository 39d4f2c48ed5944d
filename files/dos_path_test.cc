/*
 * Checks path splitting, file name splitting and host starting points with tables of cases. Each
 * expectation prints its path, so a failure names the row it came from. The splitting table runs
 * with POSIX syntax alone, while the host table splits each path once for each syntax, because
 * shares are recognised only where the syntax has them.
 */
#include "files/dos_path.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace welkor {
namespace {

TEST(DosPath, SplitsAtBothSeparatorsAfterTheDrive) {
  // A lone separator is both first and last, so both flags are set. "C:" sets neither, as the
  // drive is taken off before the flags are judged. Dots stay as plain components; splitting does
  // not resolve them.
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
    const DosPath path = SplitDosPath(c.path, kPosixPaths);
    EXPECT_EQ(path.absolute, c.absolute) << c.path;
    EXPECT_EQ(path.trailingSeparator, c.trailing) << c.path;
    // The components are views, so they are copied into strings to compare with the expected list.
    EXPECT_EQ(std::vector<std::string>(path.components.begin(), path.components.end()), c.components) << c.path;
  }
}

// In each row the directory and the name put together give back the whole path, which is why the
// directory keeps its last separator or its drive.
TEST(DosPath, FileNameAndDirectory) {
  const struct {
    const char* path;
    const char* directory;
    const char* name;
  } cases[] = {
      {"C:\\FIDO\\F0000001.TXT", "C:\\FIDO\\", "F0000001.TXT"},
      {"/stats/N0000005.TXT", "/stats/", "N0000005.TXT"},
      {"d:X", "d:", "X"},
      {"d:", "d:", ""},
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

// Where a DOS path starts on the host: the drive and the share are dropped
// on POSIX and kept on Windows.
TEST(DosPath, HostStartOnEitherHost) {
  // In "//srv/share" the share keeps its own spelling and only the separator added after it is the
  // host's, which gives the mixed "//srv/share\".
  const struct {
    const char* path;
    const char* posix;
    const char* windows;
    std::vector<std::string> windowsComponents;
  } cases[] = {
      {"C:\\FIDO\\X", "/", "C:\\", {"FIDO", "X"}},
      {"c:FIDO", ".", "c:", {"FIDO"}},
      {"C:", ".", "C:", {}},
      {"\\FIDO", "/", "\\", {"FIDO"}},
      {"FIDO\\X", ".", ".", {"FIDO", "X"}},
      {"\\\\srv\\share\\FIDO", "/", "\\\\srv\\share\\", {"FIDO"}},
      {"//srv/share", "/", "//srv/share\\", {}},
      {"\\\\srv\\", "/", "\\", {"srv"}},  // no share: the current drive's root
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HostStart(kPosixPaths, SplitDosPath(c.path, kPosixPaths)), c.posix) << c.path;
    const DosPath windows = SplitDosPath(c.path, kWindowsPaths);
    EXPECT_EQ(HostStart(kWindowsPaths, windows), c.windows) << c.path;
    // Checking the components as well shows that the server and share names are not counted a
    // second time as directories.
    EXPECT_EQ(std::vector<std::string>(windows.components.begin(), windows.components.end()), c.windowsComponents)
        << c.path;
  }
}

}  // namespace
}  // namespace welkor
