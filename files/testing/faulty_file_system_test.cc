/*
 * Tries the fault wrapper over a small file tree in memory: which calls count, which one fails,
 * what a short transfer or an interruption does, and what is noted as a write. Each test sets the
 * wrapper's public fields and then makes calls in a fixed order. The expected results depend on
 * that order, so a call added or moved can shift which one fails.
 */
#include "files/testing/faulty_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>

#include "files/testing/memory_file_system.h"

namespace welkor::testing {
namespace {

TEST(FaultyFileSystem, FailsTheKthCountedOperationOnly) {
  MemoryFileSystem memory;
  memory.AddFile("/a", "abcdef");
  for (int64_t k = 1; k <= 4; ++k) {
    // Each k gets a new wrapper, since the count cannot be set back; the tree below stays the
    // same.
    FaultyFileSystem fs(memory);
    fs.fault = {k, EIO};
    std::string outcomes;
    for (int i = 0; i < 4; ++i) outcomes += fs.Stat("/a") ? '.' : 'x';
    std::string expected(4, '.');
    // k counts from 1 and the string from 0: k = 2 expects ".x..".
    expected[static_cast<std::size_t>(k - 1)] = 'x';
    EXPECT_EQ(outcomes, expected);
    EXPECT_TRUE(fs.faultHit());
    EXPECT_EQ(fs.operations(), 4);
  }
  FaultyFileSystem fs(memory);
  fs.fault = {5, EIO};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(fs.Stat("/a"));
  EXPECT_FALSE(fs.faultHit());  // the run ended before k: the loop is done
}

TEST(FaultyFileSystem, CountsOnlyTheChosenOperationsAndCanKeepFailing) {
  MemoryFileSystem memory;
  memory.AddFile("/a", "abcdef");
  FaultyFileSystem fs(memory);
  fs.counted = {FileOperation::ReadAt};
  // The second read and those after it fail, as on a full disk; the Open() below and the Stat()
  // between the reads are not counted.
  fs.fault = {2, ENOSPC, false, true};
  const FileResult<int> fd = fs.Open("/a", false);
  ASSERT_TRUE(fd);
  char bytes[6];
  EXPECT_TRUE(fs.ReadAt(*fd, bytes, 6, 0));
  EXPECT_TRUE(fs.Stat("/a"));
  EXPECT_EQ(fs.ReadAt(*fd, bytes, 6, 0).error().code, ENOSPC);
  EXPECT_EQ(fs.ReadAt(*fd, bytes, 6, 0).error().code, ENOSPC);
  EXPECT_EQ(fs.operations(), 3);
  EXPECT_EQ(fs.log(), std::vector<FileOperation>(3, FileOperation::ReadAt));
  // A failed close still releases the descriptor underneath. (Operations
  // are counted from the wrapper's start: this is the fourth.)
  fs.counted = {FileOperation::Close};
  fs.fault = {4, EIO};
  EXPECT_EQ(fs.Close(*fd).error().code, EIO);
  EXPECT_EQ(memory.OpenDescriptors(), 0);
}

TEST(FaultyFileSystem, CountsOnlyOperationsOnOneFile) {
  MemoryFileSystem memory;
  memory.AddFile("/af/Setup.Fix", "abc");
  memory.AddFile("/af/FAREAS.IDX", "abc");
  FaultyFileSystem fs(memory);
  fs.onlyFile = "SETUP.FIX";
  fs.fault = {2, EIO};
  const FileResult<int> areas = fs.Open("/af/FAREAS.IDX", false);
  // This is the first counted operation: the name matches in spite of its letter case, while
  // FAREAS.IDX and the directory do not.
  const FileResult<int> setup = fs.Open("/af/Setup.Fix", false);
  char bytes[3];
  EXPECT_TRUE(fs.ReadAt(*areas, bytes, 3, 0));
  EXPECT_TRUE(fs.Stat("/af"));
  EXPECT_EQ(fs.ReadAt(*setup, bytes, 3, 0).error().code, EIO);  // the second on SETUP.FIX
  EXPECT_EQ(fs.operations(), 2);
  fs.Close(*areas);
  fs.Close(*setup);
}

TEST(FaultyFileSystem, ShortTransfersAndInterruptions) {
  MemoryFileSystem memory;
  memory.AddFile("/a", "abcdef");
  FaultyFileSystem fs(memory);
  fs.counted = {FileOperation::ReadAt, FileOperation::Write};
  // A short transfer does not use the error; persistent makes the later reads and writes short
  // too.
  fs.fault = {1, 0, true, true};
  const FileResult<int> in = fs.Open("/a", false);
  char bytes[6];
  EXPECT_EQ(*fs.ReadAt(*in, bytes, 6, 0), 3u);
  EXPECT_EQ(*fs.ReadAt(*in, bytes, 1, 0), 1u);  // nothing shorter than one byte
  const FileResult<int> out = fs.CreateExclusive("/b", 0666);
  EXPECT_EQ(*fs.Write(*out, "abcd", 4), 2u);

  fs.fault = {};
  fs.interruptEveryCall = true;
  // These four calls alternate between EINTR and success, across operations.
  EXPECT_EQ(fs.Stat("/a").error().code, EINTR);
  EXPECT_TRUE(fs.Stat("/a"));
  EXPECT_EQ(fs.Sync(*out).error().code, EINTR);
  EXPECT_EQ(fs.Sync(*out).error().code, 0);
  fs.interruptEveryCall = false;
  fs.Close(*in);
  fs.Close(*out);
  EXPECT_EQ(memory.OpenDescriptors(), 0);
}

TEST(FaultyFileSystem, NotesWritesToProtectedNames) {
  MemoryFileSystem memory;
  memory.AddFile("/af/StatFile.Idx", "");
  FaultyFileSystem fs(memory);
  fs.protectedNames = {"STATFILE.IDX"};
  const FileResult<int> fd = fs.Open("/af/StatFile.Idx", false);
  fs.Close(*fd);
  fs.CreateExclusive("/af/.F0000001.TXT.1-1", 0666);
  EXPECT_FALSE(fs.protectedFileWritten());
  fs.Open("/af/StatFile.Idx", true);
  EXPECT_TRUE(fs.protectedFileWritten());

  // A second wrapper is needed, as the first one's flag stays set. The source is the file created
  // above, and the target differs from the protected name in letter case alone.
  FaultyFileSystem renaming(memory);
  renaming.protectedNames = {"STATFILE.IDX"};
  renaming.Rename("/af/.F0000001.TXT.1-1", "/af/statfile.idx");
  EXPECT_TRUE(renaming.protectedFileWritten());
}

}  // namespace
}  // namespace welkor::testing
