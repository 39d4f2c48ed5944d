#include "run/stat_source.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <utility>

#include "allfix/read_failure.h"
#include "allfix/records.h"

namespace welkor {
namespace {

constexpr std::size_t kFirstIndexBytes = 4096;


// Sorts `keys` by their upper 32 bits (a position below 2^31) and keeps the
// order of keys with the same position: three passes over 11 bits each, a
// pass skipped where all keys have the same digit.
void SortByPosition(std::vector<uint64_t>& keys, std::vector<uint64_t>& scratch) {
  constexpr int kDigitBits = 11;
  constexpr uint64_t kDigitMask = (uint64_t{1} << kDigitBits) - 1;
  if (keys.empty()) return;
  scratch.resize(keys.size());
  for (int shift = 32; shift < 64; shift += kDigitBits) {
    std::array<std::size_t, kDigitMask + 1> starts{};
    for (const uint64_t key : keys) ++starts[key >> shift & kDigitMask];
    if (starts[keys.front() >> shift & kDigitMask] == keys.size()) continue;
    std::size_t total = 0;
    for (std::size_t& start : starts) total += std::exchange(start, total);
    for (const uint64_t key : keys) scratch[starts[key >> shift & kDigitMask]++] = key;
    keys.swap(scratch);
  }
}

}  // namespace

StatSource::StatSource(InputFile& index, InputFile& data, std::size_t recordBytes, StatSourceTuning tuning)
    : index_(index), data_(data), recordBytes_(recordBytes), tuning_(tuning) {
  // An entry's number within its block is kept in 32 bits.
  tuning_.entriesPerBlock = std::clamp<std::size_t>(tuning_.entriesPerBlock, 1, 0xFFFFFFFFu);
  tuning_.largestRead = std::max(tuning_.largestRead, recordBytes_);
  // No entry reaches past the largest position an index entry can give.
  map_ = data_.Map(int64_t{INT32_MAX} + static_cast<int64_t>(recordBytes_));
  if (map_.size() >= recordBytes_) lastInMap_ = static_cast<int64_t>(map_.size() - recordBytes_);
}

StatSourceSeen StatSource::Seen() const {
  return {index_.Size(), data_.Size(), entries_, pastEnd_, beforeStart_};
}

FileError StatSource::Failed(std::string_view fileName, int error) {
  count_ = next_ = 0;
  failed_ = indexEnded_ = true;
  return AllfixReadError(fileName, error);
}

FileResult<bool> StatSource::NextBlock() {
  count_ = next_ = 0;
  if (failed_) return false;
  if (!map_.empty() && data_.MapLost()) return Failed(kStatDataFile, EIO);
  if (indexEnded_) return false;
  // The buffer is as large as what is left of the index (its size when
  // it was opened), up to a block: a small index costs a small buffer. An
  // index that grew meanwhile grows it further.
  const std::size_t want = tuning_.entriesPerBlock * kStatIndexRecordBytes;
  const int64_t left = std::max<int64_t>(0, index_.Size() - indexBytesRead_);
  const std::size_t first = std::clamp(static_cast<std::size_t>(std::min<int64_t>(left, static_cast<int64_t>(want))),
                                       std::min(kFirstIndexBytes, want), want);
  if (indexBytes_.size() < first) indexBytes_.resize(first);
  std::size_t got = 0;
  while (got < want) {
    if (got == indexBytes_.size()) indexBytes_.resize(std::min(want, std::max(kFirstIndexBytes, 2 * got)));
    const FileResult<std::size_t> read = index_.Read(indexBytes_.data() + got, indexBytes_.size() - got);
    if (!read) return Failed(kStatIndexFile, read.error().code);
    if (*read == 0) break;
    got += *read;
  }
  indexBytesRead_ += static_cast<int64_t>(got);
  if (got < want) indexEnded_ = true;
  count_ = got / kStatIndexRecordBytes;
  if (count_ == 0) return false;

  if (!map_.empty()) {
    copied_ = map_.size() > tuning_.copiedMapBytes && !PositionsAscend();
    direct_ = !copied_;
    if (copied_) {
      readable_.assign(count_, 0);
      CopyMapped();
    }
    return true;
  }
  readable_.assign(count_, 0);
  records_.resize(count_ * recordBytes_);
  if (FileOutcome fetched = FetchRecords(); !fetched) return fetched.error();
  return true;
}

bool StatSource::PositionsAscend() const {
  for (std::size_t i = 1; i < count_; ++i) {
    if (PositionAt(i) < PositionAt(i - 1)) return false;
  }
  return true;
}

// The entries of the block by position, each number beside it, so that
// sorting them sorts by position without looking anything up.
void StatSource::SortedFetchOrder() {
  fetchOrder_.clear();
  for (std::size_t i = 0; i < count_; ++i) {
    if (PositionAt(i) >= 0) fetchOrder_.push_back(static_cast<uint64_t>(PositionAt(i)) << 32 | i);
  }
  if (!std::is_sorted(fetchOrder_.begin(), fetchOrder_.end())) SortByPosition(fetchOrder_, sortScratch_);
}

// A block that jumps about a large map: its records are copied in the
// order of their positions, so that the pages are visited in file order
// (each one that holds records of the block once, its address translation
// at hand) instead of at random.
void StatSource::CopyMapped() {
  records_.resize(count_ * recordBytes_);
  SortedFetchOrder();
  constexpr std::size_t kAhead = 8;
  for (std::size_t k = 0; k < fetchOrder_.size(); ++k) {
    if (k + kAhead < fetchOrder_.size()) {
      if (const Bytes ahead = Mapped(static_cast<int64_t>(fetchOrder_[k + kAhead] >> 32)); !ahead.empty()) {
        __builtin_prefetch(ahead.data());
        __builtin_prefetch(ahead.data() + ahead.size() - 1);
      }
    }
    const Bytes record = Mapped(static_cast<int64_t>(fetchOrder_[k] >> 32));
    if (record.empty()) continue;
    const auto entry = static_cast<std::size_t>(fetchOrder_[k] & 0xFFFFFFFFu);
    std::memcpy(records_.data() + entry * recordBytes_, record.data(), recordBytes_);
    readable_[entry] = 1;
  }
}

// The largest gap between two of the block's records that a read may span,
// and (gapsAtLimit_) how many of the gaps of just that size: the gaps are
// spanned smallest first while their sum stays within the block's own record
// bytes, none larger than nearBytes. So a block costs at most twice the
// bytes of its records, however scattered, in the fewest reads within that.
std::size_t StatSource::GapLimit() {
  const int64_t record = static_cast<int64_t>(recordBytes_);
  const std::size_t near = tuning_.nearBytes;
  gapCounts_.assign(near + 1, 0);
  int64_t allowance = 0;
  int64_t end = -1;
  for (const uint64_t key : fetchOrder_) {
    const auto position = static_cast<int64_t>(key >> 32);
    if (end >= 0 && position > end && position - end <= static_cast<int64_t>(near)) {
      ++gapCounts_[static_cast<std::size_t>(position - end)];
    }
    end = std::max(end, position + record);
    allowance += record;
  }
  for (std::size_t gap = 1; gap <= near; ++gap) {
    const int64_t all = static_cast<int64_t>(gapCounts_[gap]) * static_cast<int64_t>(gap);
    if (all > allowance) {
      gapsAtLimit_ = static_cast<std::size_t>(allowance / static_cast<int64_t>(gap));
      return gap;
    }
    allowance -= all;
  }
  gapsAtLimit_ = near == 0 ? 0 : gapCounts_[near];
  return near;
}

FileOutcome StatSource::FetchRecords() {
  SortedFetchOrder();
  const auto entryOf = [](uint64_t key) { return static_cast<std::size_t>(key & 0xFFFFFFFFu); };
  const auto positionOf = [](uint64_t key) { return static_cast<int64_t>(key >> 32); };
  const int64_t record = static_cast<int64_t>(recordBytes_);
  // Only records that the file held whole when it was opened are read; one
  // of them that a read no longer gives whole means the file was cut.
  const int64_t size = data_.Size();
  const auto whole = std::partition_point(fetchOrder_.begin(), fetchOrder_.end(),
                                          [&](uint64_t key) { return positionOf(key) + record <= size; });
  fetchOrder_.erase(whole, fetchOrder_.end());
  const auto gapLimit = static_cast<int64_t>(GapLimit());
  std::size_t atLimit = gapsAtLimit_;
  const int64_t largest = static_cast<int64_t>(tuning_.largestRead);
  for (std::size_t first = 0; first < fetchOrder_.size();) {
    // One read from the first record's position over every following record
    // that overlaps the read so far or lies within the gap limit of its end,
    // within the largest read.
    const int64_t start = positionOf(fetchOrder_[first]);
    int64_t end = start + record;
    std::size_t last = first + 1;
    for (; last < fetchOrder_.size(); ++last) {
      const int64_t position = positionOf(fetchOrder_[last]);
      const int64_t gap = position - end;
      if (gap > gapLimit || position + record - start > largest) break;
      if (gap == gapLimit && gap > 0) {
        if (atLimit == 0) break;
        --atLimit;
      }
      end = std::max(end, position + record);
    }
    const auto length = static_cast<std::size_t>(end - start);
    if (window_.size() < length) {
      window_.resize(std::min(tuning_.largestRead, std::max(length, 2 * window_.size())));
    }
    const FileResult<std::size_t> read = data_.ReadAt(start, window_.data(), length);
    if (!read) return Failed(kStatDataFile, read.error().code);
    if (*read < length) return Failed(kStatDataFile, EIO);  // cut while it is read
    for (std::size_t k = first; k < last; ++k) {
      const std::size_t entry = entryOf(fetchOrder_[k]);
      const auto offset = static_cast<std::size_t>(positionOf(fetchOrder_[k]) - start);
      std::memcpy(records_.data() + entry * recordBytes_, window_.data() + offset, recordBytes_);
      readable_[entry] = 1;
    }
    first = last;
  }
  return Done{};
}

}  // namespace welkor
