#include "run/stat_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "files/testing/faulty_file_system.h"
#include "files/testing/memory_file_system.h"
#include "run/stat_source_testing.h"
#include "tests/testing/temp_dir.h"

namespace welkor {
namespace {

using testing::MemoryFileSystem;

constexpr std::size_t kRecord = 48;

std::string IndexEntry(int32_t position) {
  std::string entry(8, '\0');
  for (int i = 0; i < 4; ++i) entry[4 + i] = static_cast<char>(static_cast<uint32_t>(position) >> (8 * i));
  return entry;
}

// What reading each entry on its own gives: the record at its position when
// the data file holds it whole.
std::optional<std::string> RecordAt(const std::string& data, int32_t position) {
  if (position < 0 || static_cast<std::size_t>(position) + kRecord > data.size()) return std::nullopt;
  return data.substr(static_cast<std::size_t>(position), kRecord);
}

// Reads STATFILE.IDX and STATFILE.FIX of `names` ("/af/") whole with
// `tuning`: the entries must come in index order, each with what reading
// its record on its own gives.
void ExpectEachRecord(NameCache& names, const std::vector<int32_t>& positions, const std::string& data,
                      const StatSourceTuning& tuning) {
  SCOPED_TRACE(tuning.entriesPerBlock);
  FileResult<InputFile> indexFile = InputFile::Open(names, "/af/STATFILE.IDX");
  FileResult<InputFile> dataFile = InputFile::Open(names, "/af/STATFILE.FIX");
  ASSERT_TRUE(indexFile && dataFile);
  StatSource source(*indexFile, *dataFile, kRecord, tuning);
  testing::StatEntries entries{source};
  StatSourceEntry entry;
  std::size_t at = 0;
  for (; entries.Next(entry); ++at) {
    ASSERT_LT(at, positions.size());
    const std::optional<std::string> expected = RecordAt(data, positions[at]);
    ASSERT_EQ(entry.readable, expected.has_value()) << at;
    if (expected) {
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(entry.record.data()), entry.record.size()), *expected)
          << at;
    }
  }
  EXPECT_EQ(at, positions.size());
  EXPECT_FALSE(entries.Next(entry));
  EXPECT_EQ(entries.ErrorOf("STATFILE.IDX"), 0);
  EXPECT_EQ(entries.ErrorOf("STATFILE.FIX"), 0);
}

// Whatever the order of the positions and however the reads are planned,
// the entries come out in index order with exactly the records that reading
// each one on its own would give: none for a negative position, one past
// the end, or a record cut by the end of the file.
TEST(StatSource, GivesEachEntryItsRecordWhateverTheReadPlan) {
  std::mt19937 random(11);
  std::string data(kRecord * 300 + 20, '\0');  // ends inside a record
  for (char& c : data) c = static_cast<char>(random());
  std::vector<int32_t> positions(300);
  std::iota(positions.begin(), positions.end(), 0);
  for (int32_t& p : positions) p *= static_cast<int32_t>(kRecord);
  std::shuffle(positions.begin() + 100, positions.end(), random);  // in order, then scattered
  const int32_t odd[] = {-1, INT32_MIN, static_cast<int32_t>(data.size()), static_cast<int32_t>(data.size()) - 20,
                         static_cast<int32_t>(data.size() - kRecord), 5, 5, 1000000, INT32_MAX, 0};
  positions.insert(positions.begin() + 150, std::begin(odd), std::end(odd));

  MemoryFileSystem files;
  std::string index;
  for (const int32_t p : positions) index += IndexEntry(p);
  index += "abc";  // a trailing part of an entry
  files.AddFile("/af/STATFILE.IDX", index);
  files.AddFile("/af/STATFILE.FIX", data);
  NameCache names(files);

  const StatSourceTuning tunings[] = {
      {},                // the program's own
      {1, 0, kRecord},   // one entry at a time, one record per read
      {7, 0, 4096},      // small blocks, only adjacent records together
      {64, 100, 1000},   // reads cut short by their largest size
      {1000, 1 << 20, 1 << 20},
  };
  for (const StatSourceTuning& tuning : tunings) ExpectEachRecord(names, positions, data, tuning);
}

// Records scattered over a large file, some asked for twice: the reads are
// planned in the order of positions that differ in every bit up to the
// 24th.
TEST(StatSource, GivesRecordsScatteredOverALargeFile) {
  std::mt19937 random(7);
  std::string data((std::size_t{1} << 24) + kRecord, '\0');
  for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 2654435761u) >> 13);
  std::vector<int32_t> positions(5000);
  for (int32_t& p : positions) p = static_cast<int32_t>(random() % (std::size_t{1} << 24));
  for (std::size_t i = 0; i < 100; ++i) positions[random() % positions.size()] = positions[i];

  MemoryFileSystem files;
  std::string index;
  for (const int32_t p : positions) index += IndexEntry(p);
  files.AddFile("/af/STATFILE.IDX", index);
  files.AddFile("/af/STATFILE.FIX", data);
  NameCache names(files);
  for (const StatSourceTuning& tuning : {StatSourceTuning{}, StatSourceTuning{300, 2048, 65536}}) {
    ExpectEachRecord(names, positions, data, tuning);
  }
}

// A file system in memory that counts the bytes that reads gave, of both
// files (the index is read once, whole).
class CountingFileSystem : public MemoryFileSystem {
 public:
  int64_t bytesRead = 0;
  FileResult<std::size_t> ReadAt(int fd, void* into, std::size_t count, int64_t offset) override {
    const FileResult<std::size_t> read = MemoryFileSystem::ReadAt(fd, into, count, offset);
    if (read) bytesRead += static_cast<int64_t>(*read);
    return read;
  }
};

// Without a map, a shuffled index over a file many blocks large still reads
// each byte of STATFILE.FIX at most twice over: a block's reads take in the
// bytes between its records only up to as many bytes as the records have.
TEST(StatSource, ReadsAShuffledIndexAtMostTwiceOver) {
  constexpr std::size_t kRecords = 20000;
  std::mt19937 random(17);
  std::string data(kRecords * kRecord, '\0');
  for (char& c : data) c = static_cast<char>(random());
  std::vector<int32_t> inOrder(kRecords);
  for (std::size_t i = 0; i < kRecords; ++i) inOrder[i] = static_cast<int32_t>(i * kRecord);
  std::vector<int32_t> shuffled = inOrder;
  std::shuffle(shuffled.begin(), shuffled.end(), random);
  // Half of the records in order, then the rest scattered.
  std::vector<int32_t> mixed = inOrder;
  std::shuffle(mixed.begin() + kRecords / 2, mixed.end(), random);

  const struct {
    const char* name;
    const std::vector<int32_t>& positions;
    double mostTimesOver;
  } cases[] = {{"in file order", inOrder, 1.0}, {"shuffled", shuffled, 2.0}, {"half shuffled", mixed, 2.0}};
  for (const auto& c : cases) {
    for (const std::size_t block : {std::size_t{500}, std::size_t{4000}, kRecords}) {
      SCOPED_TRACE(std::string(c.name) + ", blocks of " + std::to_string(block));
      CountingFileSystem files;
      files.AddFile("/af/STATFILE.IDX", testing::IndexOf(c.positions));
      files.AddFile("/af/STATFILE.FIX", data);
      NameCache names(files);
      const StatSourceTuning tuning{block};
      ExpectEachRecord(names, c.positions, data, tuning);
      const int64_t fixRead = files.bytesRead - static_cast<int64_t>(c.positions.size() * kStatIndexRecordBytes);
      EXPECT_LE(static_cast<double>(fixRead), c.mostTimesOver * static_cast<double>(data.size()));
      EXPECT_GE(fixRead, static_cast<int64_t>(data.size()));
    }
  }
}

// Without a map, STATFILE.FIX cut while it is read ends the entries with a
// failed read (the run then ends with exit code 99); one changed in place
// gives each later record as the file holds it when its block is read.
TEST(StatSource, AFileCutOrChangedWhileReadWithoutAMap) {
  constexpr std::size_t kRecords = 3000;
  std::vector<int32_t> positions(kRecords);
  for (std::size_t i = 0; i < kRecords; ++i) positions[i] = static_cast<int32_t>(i * kRecord);
  std::shuffle(positions.begin(), positions.end(), std::mt19937(3));
  testing::TempDir dir;
  testing::WriteWholeFile(dir / "STATFILE.IDX", testing::IndexOf(positions));
  for (const bool cut : {true, false}) {
    SCOPED_TRACE(cut ? "cut" : "changed");
    testing::WriteWholeFile(dir / "STATFILE.FIX", std::string(kRecords * kRecord, 'r'));
    testing::FaultyFileSystem noMap(HostFileSystem());  // passes all on but maps nothing
    NameCache names(noMap);
    FileResult<InputFile> indexFile = InputFile::Open(names, testing::OpenedStatFiles::ToText(dir / "STATFILE.IDX"));
    FileResult<InputFile> dataFile = InputFile::Open(names, testing::OpenedStatFiles::ToText(dir / "STATFILE.FIX"));
    ASSERT_TRUE(indexFile && dataFile);
    StatSource source(*indexFile, *dataFile, kRecord, {100});
    ASSERT_TRUE(dataFile->Map(INT64_MAX).empty());
    testing::StatEntries entries{source};
    StatSourceEntry entry;
    std::size_t given = 0;
    for (; given < 100 && entries.Next(entry); ++given) ASSERT_EQ(entry.record[0], 'r');
    if (cut) {
      std::filesystem::resize_file(dir / "STATFILE.FIX", 1000);
    } else {
      testing::WriteWholeFile(dir / "STATFILE.FIX", std::string(kRecords * kRecord, 's'));
    }
    while (entries.Next(entry)) {
      ++given;
      ASSERT_TRUE(entry.readable);
      ASSERT_EQ(std::string(reinterpret_cast<const char*>(entry.record.data()), kRecord),
                std::string(kRecord, 's'));
    }
    EXPECT_EQ(given, cut ? 100 : kRecords);
    EXPECT_EQ(entries.ErrorOf("STATFILE.FIX"), cut ? EIO : 0);
  }
}

TEST(StatSource, EmptyIndexGivesNothing) {
  MemoryFileSystem files;
  files.AddFile("/af/STATFILE.IDX", "1234567");
  files.AddFile("/af/STATFILE.FIX", std::string(kRecord, 'x'));
  NameCache names(files);
  FileResult<InputFile> indexFile = InputFile::Open(names, "/af/STATFILE.IDX");
  FileResult<InputFile> dataFile = InputFile::Open(names, "/af/STATFILE.FIX");
  StatSource source(*indexFile, *dataFile, kRecord);
  testing::StatEntries entries{source};
  StatSourceEntry entry;
  EXPECT_FALSE(entries.Next(entry));
}

// A read that fails ends the entries with the error, in the first block or
// a later one; it never passes for the end of the index.
TEST(StatSource, FailedReadsEndWithTheirError) {
  std::string index;
  for (int32_t i = 0; i < 50; ++i) index += IndexEntry(i * static_cast<int32_t>(kRecord));
  const std::string data(kRecord * 50, 'r');
  // The index comes in one read (it is small), then one read of STATFILE.FIX
  // per block of 20 entries.
  const struct {
    int64_t failingRead;
    int indexError, dataError, entries;
  } cases[] = {{1, EIO, 0, 0}, {2, 0, EIO, 0}, {3, 0, EIO, 20}, {4, 0, EIO, 40}, {5, 0, 0, 50}};
  for (const auto& c : cases) {
    MemoryFileSystem memory;
    memory.AddFile("/af/STATFILE.IDX", index);
    memory.AddFile("/af/STATFILE.FIX", data);
    testing::FaultyFileSystem faulty(memory);
    faulty.counted = {testing::FileOperation::ReadAt};
    faulty.fault = {c.failingRead, EIO};
    NameCache names(faulty);
    FileResult<InputFile> indexFile = InputFile::Open(names, "/af/STATFILE.IDX");
    FileResult<InputFile> dataFile = InputFile::Open(names, "/af/STATFILE.FIX");
    StatSource source(*indexFile, *dataFile, kRecord, {20, 0, 20 * kRecord});
    testing::StatEntries entries{source};
    StatSourceEntry entry;
    int given = 0;
    while (entries.Next(entry)) ++given;
    EXPECT_EQ(given, c.entries) << c.failingRead;
    EXPECT_EQ(entries.ErrorOf("STATFILE.IDX"), c.indexError) << c.failingRead;
    EXPECT_EQ(entries.ErrorOf("STATFILE.FIX"), c.dataError) << c.failingRead;
    EXPECT_FALSE(entries.Next(entry));
  }
}

}  // namespace
}  // namespace welkor
