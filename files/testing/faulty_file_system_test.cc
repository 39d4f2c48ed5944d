/*
 * Exercises the fault-injecting wrapper over an in-memory file system, so the outcomes depend only
 * on the calls made here. Each test fills a MemoryFileSystem, wraps it, sets the public fields
 * that pick which calls count and what goes wrong, then compares results with the wrapper's
 * counters and flags. The count runs on for the life of a wrapper, so a fault set halfway through
 * a test is numbered from that wrapper's first counted call. The wrapped system stays directly
 * reachable, which lets a test check what happened underneath, such as whether descriptors were
 * left open.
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
    // A new wrapper for each k starts the count at zero again.
    FaultyFileSystem fs(memory);
    fs.fault = {k, EIO};
    std::string outcomes;
    for (int i = 0; i < 4; ++i) outcomes += fs.Stat("/a").ok() ? '.' : 'x';
    std::string expected(4, '.');
    // k counts from 1 and the string from 0, so k = 2 expects ".x..".
    expected[static_cast<std::size_t>(k - 1)] = 'x';
    EXPECT_EQ(outcomes, expected);
    EXPECT_TRUE(fs.faultHit());
    // The failed call is counted too, so the total is 4 whatever k is.
    EXPECT_EQ(fs.operations(), 4);
  }
  FaultyFileSystem fs(memory);
  fs.fault = {5, EIO};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(fs.Stat("/a").ok());
  EXPECT_FALSE(fs.faultHit());  // the run ended before k: the loop is done
}

TEST(FaultyFileSystem, CountsOnlyTheChosenOperationsAndCanKeepFailing) {
  MemoryFileSystem memory;
  memory.AddFile("/a", "abcdef");
  FaultyFileSystem fs(memory);
  fs.counted = {FileOperation::ReadAt};
  fs.fault = {2, ENOSPC, false, true};
  const IoResult<int> fd = fs.Open("/a", false);
  ASSERT_TRUE(fd.ok());
  char bytes[6];
  EXPECT_TRUE(fs.ReadAt(fd.value, bytes, 6, 0).ok());
  EXPECT_TRUE(fs.Stat("/a").ok());
  EXPECT_EQ(fs.ReadAt(fd.value, bytes, 6, 0).error, ENOSPC);
  EXPECT_EQ(fs.ReadAt(fd.value, bytes, 6, 0).error, ENOSPC);
  // Open and Stat went through uncounted; only the three reads count, and the second and third of
  // them failed.
  EXPECT_EQ(fs.operations(), 3);
  EXPECT_EQ(fs.log(), std::vector<FileOperation>(3, FileOperation::ReadAt));
  // A failed close still releases the descriptor underneath. (Operations
  // are counted from the wrapper's start: this is the fourth.)
  fs.counted = {FileOperation::Close};
  fs.fault = {4, EIO};
  EXPECT_EQ(fs.Close(fd.value), EIO);
  EXPECT_EQ(memory.OpenDescriptors(), 0);
}

TEST(FaultyFileSystem, CountsOnlyOperationsOnOneFile) {
  MemoryFileSystem memory;
  memory.AddFile("/af/Setup.Fix", "abc");
  memory.AddFile("/af/FAREAS.IDX", "abc");
  FaultyFileSystem fs(memory);
  fs.onlyFile = "SETUP.FIX";
  fs.fault = {2, EIO};
  // Neither this open, nor the read through its descriptor, nor the Stat of the directory counts.
  // Opening Setup.Fix is the first counted operation.
  const IoResult<int> areas = fs.Open("/af/FAREAS.IDX", false);
  const IoResult<int> setup = fs.Open("/af/Setup.Fix", false);
  char bytes[3];
  EXPECT_TRUE(fs.ReadAt(areas.value, bytes, 3, 0).ok());
  EXPECT_TRUE(fs.Stat("/af").ok());
  EXPECT_EQ(fs.ReadAt(setup.value, bytes, 3, 0).error, EIO);  // the second on SETUP.FIX
  EXPECT_EQ(fs.operations(), 2);
  fs.Close(areas.value);
  fs.Close(setup.value);
}

TEST(FaultyFileSystem, ShortTransfersAndInterruptions) {
  MemoryFileSystem memory;
  memory.AddFile("/a", "abcdef");
  FaultyFileSystem fs(memory);
  fs.counted = {FileOperation::ReadAt, FileOperation::Write};
  // With error 0 and a persistent short transfer, counted calls succeed but move half: 6 bytes
  // become 3 and 4 become 2.
  fs.fault = {1, 0, true, true};
  const IoResult<int> in = fs.Open("/a", false);
  char bytes[6];
  EXPECT_EQ(fs.ReadAt(in.value, bytes, 6, 0).value, 3u);
  EXPECT_EQ(fs.ReadAt(in.value, bytes, 1, 0).value, 1u);  // nothing shorter than one byte
  const IoResult<int> out = fs.CreateExclusive("/b", 0666);
  EXPECT_EQ(fs.Write(out.value, "abcd", 4).value, 2u);

  fs.fault = {};
  fs.interruptEveryCall = true;
  EXPECT_EQ(fs.Stat("/a").error, EINTR);
  EXPECT_TRUE(fs.Stat("/a").ok());
  EXPECT_EQ(fs.Sync(out.value), EINTR);
  EXPECT_EQ(fs.Sync(out.value), 0);
  fs.interruptEveryCall = false;
  fs.Close(in.value);
  fs.Close(out.value);
  EXPECT_EQ(memory.OpenDescriptors(), 0);
}

TEST(FaultyFileSystem, NotesWritesToProtectedNames) {
  MemoryFileSystem memory;
  memory.AddFile("/af/StatFile.Idx", "");
  FaultyFileSystem fs(memory);
  fs.protectedNames = {"STATFILE.IDX"};
  const IoResult<int> fd = fs.Open("/af/StatFile.Idx", false);
  fs.Close(fd.value);
  fs.CreateExclusive("/af/.F0000001.TXT.1-1", 0666);
  EXPECT_FALSE(fs.protectedFileWritten());
  fs.Open("/af/StatFile.Idx", true);
  EXPECT_TRUE(fs.protectedFileWritten());

  // A second wrapper is needed because the first one's flag is already set.
  FaultyFileSystem renaming(memory);
  renaming.protectedNames = {"STATFILE.IDX"};
  renaming.Rename("/af/.F0000001.TXT.1-1", "/af/statfile.idx");
  EXPECT_TRUE(renaming.protectedFileWritten());
}

}  // namespace
}  // namespace welkor::testing
