// STATFILE.FIX mapped: the host's own files, where the source reads each
// record where it lies.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "run/stat_source.h"
#include "run/stat_source_testing.h"
#include "tests/testing/temp_dir.h"

namespace welkor {
namespace {

using testing::TempDir;

constexpr std::size_t kLargeRecord = 76;

using testing::IndexOf;
using Opened = testing::OpenedStatFiles;

// Both ways of reading a mapped STATFILE.FIX: records where they lie, and
// a shuffled block's records copied out of the map in the order of their
// positions.
constexpr std::size_t kReadInPlace = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kCopied = 0;

// Records at any position, in any order, as reading each on its own gives
// them: none for a negative position or one the file does not hold whole.
TEST(MappedStatSource, GivesEachEntryTheRecordWhereItLies) {
  std::mt19937 random(5);
  std::string data(kLargeRecord * 2000 + 30, '\0');
  for (char& c : data) c = static_cast<char>(random());
  std::vector<int32_t> positions;
  for (int i = 0; i < 3000; ++i) positions.push_back(static_cast<int32_t>(random() % (data.size() + 200)) - 100);
  for (const int32_t odd : {INT32_MIN, -1, 0, INT32_MAX, static_cast<int32_t>(data.size() - kLargeRecord)}) {
    positions.push_back(odd);
  }
  TempDir dir;
  testing::WriteWholeFile(dir / "STATFILE.IDX", IndexOf(positions) + "xyz");
  testing::WriteWholeFile(dir / "STATFILE.FIX", data);
  for (const std::size_t copiedMapBytes : {kReadInPlace, kCopied}) {
    SCOPED_TRACE(copiedMapBytes);
    Opened files(dir.path());
    ASSERT_TRUE(files.index && files.data);
    StatSource source(*files.index, *files.data, kLargeRecord, {100, 0, kLargeRecord, copiedMapBytes});
    testing::StatEntries entries{source};
    StatSourceEntry entry;
    std::size_t at = 0;
    for (; entries.Next(entry); ++at) {
      ASSERT_LT(at, positions.size());
      const int64_t p = positions[at];
      const bool whole = p >= 0 && p + static_cast<int64_t>(kLargeRecord) <= static_cast<int64_t>(data.size());
      ASSERT_EQ(entry.readable, whole) << at;
      if (whole) {
        ASSERT_EQ(std::string(reinterpret_cast<const char*>(entry.record.data()), entry.record.size()),
                  data.substr(static_cast<std::size_t>(p), kLargeRecord))
            << at;
      }
    }
    EXPECT_EQ(at, positions.size());
    EXPECT_EQ(entries.ErrorOf("STATFILE.FIX"), 0);
    EXPECT_EQ(source.Seen().pastEnd + source.Seen().beforeStart,
              std::count_if(positions.begin(), positions.end(), [&](int32_t p) {
                return p < 0 || static_cast<std::size_t>(p) + kLargeRecord > data.size();
              }));
  }
}

// STATFILE.FIX cut short while it is read: the pages it no longer holds read
// as zeros, the process goes on, and the entries end with a failed read.
TEST(MappedStatSource, AFileCutWhileReadEndsWithAFailedRead) {
  constexpr std::size_t kEntries = 20000;  // over 370 pages of records
  std::vector<int32_t> positions;
  for (std::size_t i = 0; i < kEntries; ++i) positions.push_back(static_cast<int32_t>(i * kLargeRecord));
  std::shuffle(positions.begin() + 100, positions.end(), std::mt19937(3));
  TempDir dir;
  testing::WriteWholeFile(dir / "STATFILE.IDX", IndexOf(positions));
  for (const std::size_t copiedMapBytes : {kReadInPlace, kCopied}) {
    SCOPED_TRACE(copiedMapBytes);
    testing::WriteWholeFile(dir / "STATFILE.FIX", std::string(kEntries * kLargeRecord, 'r'));
    Opened files(dir.path());
    ASSERT_TRUE(files.index && files.data);
    StatSource source(*files.index, *files.data, kLargeRecord, {100, 0, kLargeRecord, copiedMapBytes});
    testing::StatEntries entries{source};
    StatSourceEntry entry;
    std::size_t given = 0;
    for (; given < 100 && entries.Next(entry); ++given) ASSERT_EQ(entry.record[0], 'r');
    std::filesystem::resize_file(dir / "STATFILE.FIX", 1000);
    std::size_t zeros = 0;
    while (entries.Next(entry)) {
      ++given;
      if (entry.readable && entry.record[0] == 0) ++zeros;
    }
    EXPECT_GT(zeros, 0u);
    EXPECT_LT(given, kEntries);  // ended at the next block
    EXPECT_EQ(entries.ErrorOf("STATFILE.FIX"), EIO);
    EXPECT_FALSE(entries.Next(entry));
  }
}

// A large file cut while a block scattered over all of it is read: each of
// the many pages lost afterwards reads as zeros without ending the process
// (zeros put over the lost pages one by one, in a scattered order, would
// split the map into more regions than a process may have).
TEST(MappedStatSource, AFileCutUnderAScatteredBlockOfManyPages) {
  constexpr std::size_t kEntries = 200000;
  constexpr int64_t kFileBytes = int64_t{1} << 31;  // sparse: no blocks on the disk
  std::mt19937 random(9);
  std::vector<int32_t> positions(kEntries);
  for (int32_t& p : positions) p = static_cast<int32_t>(random() % (kFileBytes - kLargeRecord));
  TempDir dir;
  testing::WriteWholeFile(dir / "STATFILE.IDX", IndexOf(positions));
  testing::WriteWholeFile(dir / "STATFILE.FIX", "");
  std::filesystem::resize_file(dir / "STATFILE.FIX", static_cast<uintmax_t>(kFileBytes));
  Opened files(dir.path());
  ASSERT_TRUE(files.index && files.data);
  StatSource source(*files.index, *files.data, kLargeRecord, {kEntries, 0, kLargeRecord, kReadInPlace});
  if (files.data->Map(INT64_MAX).empty()) GTEST_SKIP() << "no room for a map of 2 GiB (a 32-bit address space)";
  testing::StatEntries entries{source};
  StatSourceEntry entry;
  std::size_t given = 0;
  for (; given < 100 && entries.Next(entry); ++given) ASSERT_EQ(entry.record[0], 0);
  std::filesystem::resize_file(dir / "STATFILE.FIX", 1000);
  std::size_t zeros = 0;
  for (; entries.Next(entry); ++given) zeros += entry.readable && entry.record[kLargeRecord - 1] == 0;
  EXPECT_EQ(zeros, kEntries - 100);
  EXPECT_EQ(given, kEntries);  // the whole block, then the failed read
  EXPECT_EQ(entries.ErrorOf("STATFILE.FIX"), EIO);
}

}  // namespace
}  // namespace welkor
