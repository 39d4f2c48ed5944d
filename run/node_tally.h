#pragma once
// The node tally: per sending node, how many kept files came from it and how
// many bytes they held; sorted by bytes, largest first, for the node report.

#include <array>
#include <cstdint>
#include <vector>

#include "allfix/lookups.h"
#include "textutil/text_capacity.h"
#include "textutil/node_address.h"

namespace welkor {

inline constexpr uint16_t kMaxNodes = 1000;

struct NodeTally {
  NodeAddress address;
  std::string sysopName;  // looked up after the scan (NameSenders)
  int64_t files = 0;
  int64_t bytes = 0;
};

// Entries are made in the order their senders first appear and never move;
// positions 1 to nodeCount of `order` refer to them, and sorting reorders
// only these references. Beside the list, an index finds a sender's entry
// by its address without walking the list.
struct NodeTallyList {
  static constexpr std::size_t kIndexSlots = 2048;  // a power of two, over twice kMaxNodes

  std::vector<NodeTally> entries;
  std::array<uint16_t, kMaxNodes + 1> order{};  // position 0 unused
  uint16_t nodeCount = 0;
  std::array<uint64_t, kIndexSlots> indexAddress{};
  std::array<uint16_t, kIndexSlots> indexEntry{};  // entry number + 1; 0 for a free slot
  // The addresses of the senders left out, as AddressKey gives them: sorted
  // and without repeats up to `leftOutSorted`, as they came after it. At
  // most `mostLeftOut` are counted; past that, `leftOutBeyond` tells that
  // there were more, and no more are kept.
  std::vector<uint64_t> leftOut;
  std::size_t leftOutSorted = 0;
  std::size_t mostLeftOut = 2'000'000;
  bool leftOutBeyond = false;
};

const NodeTally& TallyAt(const NodeTallyList& tally, int position);

// Counts one kept file of `sender`. A new sender gets an entry while the
// tally has room; with 1000 entries it is left out, and only counted among
// the senders left out.
void TallySender(NodeTallyList& tally, NodeAddress sender, int32_t size);

// Looks up the sysop of every entry's sender, all in one question: only
// the senders the node report lists cost a look-up. The failure to read
// NODEFILE.FIX or SETUP.FIX, if one was met.
FileOutcome NameSenders(NodeTallyList& tally, AllfixLookups& lookups);

// How many different senders were left out for want of room (at most
// `mostLeftOut`: more when `leftOutBeyond`).
int64_t LeftOutSenders(NodeTallyList& tally);

// Partition-exchange sort of positions lo..hi by bytes, largest first. Not
// stable: equal byte counts end up in whatever order the exchanges leave.
void SortNodeTally(NodeTallyList& tally, int32_t lo, int32_t hi);

}  // namespace welkor
