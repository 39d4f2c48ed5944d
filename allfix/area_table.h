#pragma once
// The areas of FAREAS.IDX as a hash table on (group, upper-cased tag), so
// that asking whether an area belongs to a group costs one probe instead of
// a pass over the file.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "allfix/generation.h"
#include "allfix/layout.h"

namespace welkor {

struct AreaTable {
  // A slot holds the first 13 bytes of its tag, so that a tag of up to 13
  // characters (all of them before 5.00) is answered from the slot alone;
  // the rest of a longer tag is in `tags`.
  static constexpr std::size_t kHeadBytes = 13;
  struct Slot {
    uint64_t head = 0;  // the tag's bytes 0 to 7, zero after its end
    uint64_t rest = 0;  // its bytes 8 to 12, then its length, the group and 1 when used
    uint32_t hash = 0;
    uint32_t offset = 0;  // of the whole tag in `tags`
  };
  std::vector<Slot> slots;  // a power of two in size, at most half used
  std::size_t used = 0;
  std::string tags;         // the upper-cased tags, back to back
};

// Adds the whole records of `records` (a part of FAREAS.IDX read in order)
// whose group number is `group`; the others are passed over, so a table
// built for one group holds that group's tags only. A record that repeats
// one already held adds nothing.
void AddAreaRecords(AreaTable& table, Bytes records, FormatGeneration generation, uint8_t group);

// True when some record has group number `group` and a tag that, upper-cased,
// equals `upperTag` exactly (the same length and the same bytes).
bool AreaListed(const AreaTable& table, uint8_t group, std::string_view upperTag);

// AreaListed(table, group, tag upper-cased), without a copy of the tag.
bool AreaListedAnyCase(const AreaTable& table, uint8_t group, std::string_view tag);

// Starts moving the slot that AreaListedAnyCase(group, tag) reads first into
// the processor's cache: for a caller that knows its questions ahead, in a
// table too large for the cache.
void PrefetchArea(const AreaTable& table, uint8_t group, std::string_view tag);

}  // namespace welkor
