#include "run/node_tally.h"

#include <algorithm>
#include <utility>

#include "run/wrapping.h"

namespace welkor {
namespace {

int64_t BytesAt(const NodeTallyList& tally, int32_t position) {
  return tally.entries[tally.order[static_cast<std::size_t>(position)]].bytes;
}

// The index slot that holds `key`, or the free slot where it belongs.
std::size_t IndexSlot(const NodeTallyList& tally, uint64_t key) {
  constexpr std::size_t kMask = NodeTallyList::kIndexSlots - 1;
  std::size_t slot = static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 53) & kMask;
  while (tally.indexEntry[slot] != 0 && tally.indexAddress[slot] != key) slot = (slot + 1) & kMask;
  return slot;
}

// Sorts the senders left out and drops the repeats; past the most that
// are counted, keeps only that many.
void CompactLeftOut(NodeTallyList& tally) {
  std::vector<uint64_t>& keys = tally.leftOut;
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  if (keys.size() > tally.mostLeftOut) {
    keys.resize(tally.mostLeftOut);
    keys.shrink_to_fit();
    tally.leftOutBeyond = true;
  }
  tally.leftOutSorted = keys.size();
}

// Senders that came since the last compaction, at most this many more than
// the sorted ones: the list stays within twice the number of different
// senders, and within the sorted ones and a million more.
constexpr std::size_t kMostNewLeftOut = std::size_t{1} << 20;

// A sender left out: kept once it is not among the sorted ones, the list
// compacted whenever it has doubled or grown by a million.
void NoteLeftOut(NodeTallyList& tally, uint64_t key) {
  if (tally.leftOutBeyond) return;
  const auto sorted = tally.leftOut.begin() + static_cast<std::ptrdiff_t>(tally.leftOutSorted);
  if (std::binary_search(tally.leftOut.begin(), sorted, key)) return;
  tally.leftOut.push_back(key);
  const std::size_t fresh = tally.leftOut.size() - tally.leftOutSorted;
  if (fresh >= std::clamp<std::size_t>(tally.leftOutSorted, 1024, kMostNewLeftOut)) CompactLeftOut(tally);
}

}  // namespace

const NodeTally& TallyAt(const NodeTallyList& tally, int position) {
  return tally.entries[tally.order[static_cast<std::size_t>(position)]];
}

void TallySender(NodeTallyList& tally, NodeAddress sender, int32_t size) {
  const uint64_t key = AddressKey(sender);
  const std::size_t slot = IndexSlot(tally, key);
  if (tally.indexEntry[slot] != 0) {
    NodeTally& entry = tally.entries[tally.indexEntry[slot] - 1u];
    entry.bytes = WrappingAdd(entry.bytes, int64_t{size});
    ++entry.files;
    return;
  }
  if (tally.nodeCount >= kMaxNodes) return NoteLeftOut(tally, key);
  ++tally.nodeCount;
  tally.order[tally.nodeCount] = static_cast<uint16_t>(tally.entries.size());
  tally.entries.push_back({sender, {}, 1, size});
  tally.indexAddress[slot] = key;
  tally.indexEntry[slot] = static_cast<uint16_t>(tally.entries.size());
}

FileOutcome NameSenders(NodeTallyList& tally, AllfixLookups& lookups) {
  std::vector<NodeAddress> senders;
  senders.reserve(tally.entries.size());
  for (const NodeTally& entry : tally.entries) senders.push_back(entry.address);
  FileResult<std::vector<std::string>> names = lookups.SysopNames(senders);
  if (!names) return names.error();
  for (std::size_t i = 0; i < names->size(); ++i) tally.entries[i].sysopName = std::move((*names)[i]);
  return Done{};
}

int64_t LeftOutSenders(NodeTallyList& tally) {
  if (tally.leftOutSorted < tally.leftOut.size()) CompactLeftOut(tally);
  return static_cast<int64_t>(tally.leftOut.size());
}

void SortNodeTally(NodeTallyList& tally, int32_t lo, int32_t hi) {
  int32_t i = lo;
  int32_t j = hi;
  const int64_t pivot = BytesAt(tally, (lo + hi) / 2);
  do {
    while (BytesAt(tally, i) > pivot) ++i;
    while (BytesAt(tally, j) < pivot) --j;
    if (i <= j) {
      std::swap(tally.order[static_cast<std::size_t>(i)], tally.order[static_cast<std::size_t>(j)]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) SortNodeTally(tally, lo, j);
  if (i < hi) SortNodeTally(tally, i, hi);
}

}  // namespace welkor
