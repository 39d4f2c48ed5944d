#pragma once
// The statistics as the scan meets them: every STATFILE.IDX entry in file
// order, each with the StatRecord it points at when STATFILE.FIX holds that
// record whole.
//
// The index is read in large blocks. Where the host maps files, STATFILE.FIX
// is mapped whole (up to the largest position an entry can give) and each
// entry's record is read where it lies: every page of the file comes in at
// most once whatever the index's order, and a page that cannot be had (the
// file cut while it is read, a failing device) fails the run instead of
// ending the process. Elsewhere (a file system that maps nothing, a map
// that failed) the records of each block are fetched in the order of their
// positions, records near each other in one read: the bytes between them
// are read only as far as they add up to no more than the block's records
// themselves, smallest gaps first, so STATFILE.FIX is read at most twice
// over whatever the index's order, in the fewest reads that allows. Only
// records that the file held whole when it was opened are read, and one of
// them that no longer comes whole (the file cut meanwhile) fails the run.
// Either way the entries are given out in index order.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "allfix/layout.h"
#include "files/file_system.h"
#include "files/input_file.h"

namespace welkor {

struct StatSourceEntry {
  bool readable = false;  // false: the position is negative or STATFILE.FIX does not hold the record whole
  Bytes record;           // the record's bytes when readable; valid until the next entry
};

// What the source met in the two files, for a note on damage: entries that
// gave no record, and the files' sizes when they were opened.
struct StatSourceSeen {
  int64_t indexBytes = 0;
  int64_t dataBytes = 0;
  int64_t entries = 0;      // whole index entries given out
  int64_t pastEnd = 0;      // of them, records not whole in STATFILE.FIX
  int64_t beforeStart = 0;  // of them, negative positions
};

struct StatSourceTuning {
  std::size_t entriesPerBlock = 128 * 1024;
  // Records at most this far apart may be fetched in one read (as far as
  // the block's gaps allow, above)...
  std::size_t nearBytes = 8 * 1024;
  // ...of at most this many bytes.
  std::size_t largestRead = 256 * 1024;
  // A shuffled block's records are copied out of a map larger than this:
  // at random over a smaller one the address translations are still at
  // hand (a shuffled million of V500 records, 76 MB, took as long either
  // way, one of Pre500 records, 48 MB, 1.15 times as long copied; ten
  // million of V500, 760 MB, 0.81 times as long).
  std::size_t copiedMapBytes = std::size_t{256} << 20;
};

class StatSource {
 public:
  StatSource(InputFile& index, InputFile& data, std::size_t recordBytes, StatSourceTuning tuning = {});

  // Reads the next block of index entries and fetches their records: true
  // when it holds an entry, false after the last whole one (a trailing part
  // of an entry ends the index), or the failure of a read of the index or of
  // the data file (read_failure.h; its path is the file's name). A record
  // position past the end of the data file is no failure: that entry is
  // simply not readable. A page of the mapped STATFILE.FIX that could not be
  // had counts as a failed read (EIO). After a failure every block is empty.
  FileResult<bool> NextBlock();
  // The next entry of the block read last; false when it is used up.
  bool Next(StatSourceEntry& entry);
  // What was met so far.
  StatSourceSeen Seen() const;

 private:
  FileError Failed(std::string_view fileName, int error);
  void SortedFetchOrder();
  void CopyMapped();
  std::size_t GapLimit();
  FileOutcome FetchRecords();
  // The record at `position` in the map, when the map holds it whole.
  Bytes Mapped(int64_t position) const;
  // The record position of the block's entry `entry`, as the index has it.
  int64_t PositionAt(std::size_t entry) const;
  bool PositionsAscend() const;

  InputFile& index_;
  InputFile& data_;
  std::size_t recordBytes_;
  StatSourceTuning tuning_;
  bool indexEnded_ = false;
  bool failed_ = false;
  int64_t entries_ = 0;
  int64_t pastEnd_ = 0;
  int64_t beforeStart_ = 0;
  std::size_t count_ = 0;  // entries in the block
  std::size_t next_ = 0;   // the next one to give out
  std::vector<uint8_t> indexBytes_;
  int64_t indexBytesRead_ = 0;
  std::vector<uint8_t> readable_;
  std::vector<uint64_t> fetchOrder_;  // entries to fetch (position, then number), ascending
  std::vector<uint64_t> sortScratch_;
  std::vector<uint8_t> records_;      // one record per entry of the block
  std::vector<uint8_t> window_;
  std::vector<uint32_t> gapCounts_;  // gaps between the block's records, by their size
  std::size_t gapsAtLimit_ = 0;      // of the gaps as large as the limit, those a read may span
  Bytes map_;            // STATFILE.FIX mapped; empty when read by blocks
  int64_t lastInMap_ = -1;  // the last position whose record the map holds whole; -1 for none
  bool copied_ = false;  // the block's records copied out of the map
  bool direct_ = false;  // the block's records read where they lie in the map
};

// Given out once per entry: inline.

inline int64_t StatSource::PositionAt(std::size_t entry) const {
  // A span of the entry's fixed size: the reader's bounds checks fold away.
  return ReadI32(Bytes(indexBytes_.data() + entry * kStatIndexRecordBytes, kStatIndexRecordBytes),
                 kStatIndexDataPosition);
}

inline Bytes StatSource::Mapped(int64_t position) const {
  // One comparison: a negative position is a huge unsigned one.
  if (lastInMap_ < 0 || static_cast<uint64_t>(position) > static_cast<uint64_t>(lastInMap_)) return {};
  return Bytes(map_.data() + position, recordBytes_);
}

inline bool StatSource::Next(StatSourceEntry& entry) {
  if (next_ == count_) return false;
  const std::size_t at = next_++;
  if (direct_) {
    // The record a few entries on, brought into the cache meanwhile: a hint,
    // which no address can make fail, so the position is not checked.
    constexpr std::size_t kAhead = 16;
    if (at + kAhead < count_) {
      const uintptr_t ahead = reinterpret_cast<uintptr_t>(map_.data()) + static_cast<uintptr_t>(PositionAt(at + kAhead));
      __builtin_prefetch(reinterpret_cast<const void*>(ahead));
      __builtin_prefetch(reinterpret_cast<const void*>(ahead + recordBytes_ - 1));
    }
    entry.record = Mapped(PositionAt(at));
    entry.readable = !entry.record.empty();
  } else {
    entry.readable = readable_[at] != 0;
    entry.record = entry.readable ? Bytes(records_.data() + at * recordBytes_, recordBytes_) : Bytes();
  }
  ++entries_;
  if (!entry.readable) [[unlikely]] ++(PositionAt(at) < 0 ? beforeStart_ : pastEnd_);
  return true;
}

}  // namespace welkor
