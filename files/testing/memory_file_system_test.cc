#include "files/testing/memory_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace welkor::testing {
namespace {

std::string Outcome(FileSystem& fs, const std::string& path) {
  const FileResult<FileStatus> status = fs.Stat(path);
  if (!status) return status.error().code == ENOENT ? "absent" : "error";
  return status->kind == FileKind::Directory ? "directory" : "file";
}

// The same names on a file system with Windows's rules: drives, the drive's
// own current directory, shares, both separators, any letter case; and the
// same spellings on one with POSIX's, where they are plain names.
TEST(MemoryFileSystem, TakesWindowsPathsAsWindowsDoes) {
  MemoryFileSystem windows;
  windows.syntax = kWindowsPaths;
  windows.driveDirectories = {{"C:", "FIDO"}};
  windows.AddFile("C:\\FIDO\\ALLFIX\\STATFILE.IDX", "c");
  windows.AddFile("D:\\ALLFIX\\STATFILE.IDX", "d");
  windows.AddFile("\\\\srv\\share\\ALLFIX\\STATFILE.IDX", "share");
  const struct {
    const char* path;
    const char* outcome;
  } cases[] = {
      {"C:\\FIDO\\ALLFIX\\STATFILE.IDX", "file"},
      {"c:/fido/allfix/statfile.idx", "file"},
      {"C:\\FIDO/ALLFIX\\\\STATFILE.IDX", "file"},
      {"C:ALLFIX\\STATFILE.IDX", "file"},  // from C:'s current directory, \FIDO
      {"c:allfix", "directory"},
      {"C:", "directory"},
      {"D:ALLFIX\\STATFILE.IDX", "file"},  // D:'s current directory is its root
      {"E:\\ALLFIX", "absent"},
      {"\\\\SRV\\SHARE\\allfix\\statfile.idx", "file"},
      {"//srv/share/ALLFIX", "directory"},
      {"\\\\srv\\other\\ALLFIX", "absent"},
  };
  for (const auto& c : cases) EXPECT_EQ(Outcome(windows, c.path), c.outcome) << c.path;
  EXPECT_EQ(windows.Contents("C:ALLFIX\\STATFILE.IDX"), "c");

  MemoryFileSystem posix;
  posix.AddFile("/fido/C:\\FIDO", "one name");
  posix.AddFile("/srv/share/x", "");
  EXPECT_EQ(Outcome(posix, "/fido/C:\\FIDO"), "file");
  EXPECT_EQ(Outcome(posix, "/fido/c:\\fido"), "absent");  // exact bytes
  EXPECT_EQ(Outcome(posix, "//srv/share/x"), "file");     // the root twice
  EXPECT_EQ(Outcome(posix, "\\srv\\share\\x"), "absent");
}

TEST(MemoryFileSystem, FilesOpenWhileRemovedAndSpaceRunningOut) {
  MemoryFileSystem memory;
  memory.AddFile("/a", "bytes");
  const FileResult<int> fd = memory.Open("/a", false);
  ASSERT_TRUE(fd);
  memory.Remove("/a");
  char got[5];
  EXPECT_EQ(*memory.ReadAt(*fd, got, 5, 0), 5u);
  EXPECT_EQ(memory.Close(*fd).error().code, 0);

  memory.spaceLeft = 3;
  const FileResult<int> out = memory.CreateExclusive("/b", 0666);
  EXPECT_EQ(*memory.Write(*out, "12345", 5), 3u);
  EXPECT_EQ(memory.Write(*out, "45", 2).error().code, ENOSPC);
  EXPECT_EQ(memory.Close(*out).error().code, 0);
  EXPECT_EQ(memory.Contents("/b"), "123");
}

}  // namespace
}  // namespace welkor::testing
