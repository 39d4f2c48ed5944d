#pragma once
// The areas of FAREAS.IDX as a hash table on (group, upper-cased tag), so
// that asking whether an area belongs to a group costs one probe instead of
// a pass over the file.
//
// The table stays small beside the records it holds: each different tag
// once (six bytes and the tag), in blocks that are never moved, and eight
// to sixteen bytes of slots per tag (with the old slots while they double).
// A group's table takes about twice the bytes of its records in FAREAS.IDX
// at most.

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "allfix/generation.h"
#include "allfix/layout.h"

namespace welkor {

struct AreaTable {
  // A tag as held: its hash (4 bytes), its group, its length, its bytes,
  // in blocks of kBlockBytes; a tag never spans two blocks.
  static constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
  static constexpr uint32_t kFree = 0xFFFFFFFF;
  // The most the slots and the tags may take, the old slots included while
  // they double; a record that would need more makes the table full: it
  // takes no more, and its answers are not to be used.
  std::size_t mostBytes = std::size_t{40} << 20;
  bool full = false;
  std::vector<uint32_t> slots;  // where each tag is held; kFree; a power of two in size, at most half used
  std::size_t used = 0;
  std::vector<std::unique_ptr<uint8_t[]>> blocks;
  std::size_t lastBlockUsed = 0;  // bytes in the last block
};

// Adds the whole records of `records` (a part of FAREAS.IDX read in order)
// whose group number is `group`; the others are passed over, so a table
// built for one group holds that group's tags only. A record that repeats
// one already held adds nothing; once the table is full, none does.
void AddAreaRecords(AreaTable& table, Bytes records, FormatGeneration generation, uint8_t group);

// True when some record has group number `group` and a tag that, upper-cased,
// equals `upperTag` exactly (the same length and the same bytes).
bool AreaListed(const AreaTable& table, uint8_t group, std::string_view upperTag);

// AreaListed(table, group, tag upper-cased), without a copy of the tag.
bool AreaListedAnyCase(const AreaTable& table, uint8_t group, std::string_view tag);

// Whether the slots and tags in use are more than the processor's nearer
// caches hold.
bool AreaTableOutgrowsNearCaches(const AreaTable& table);

}  // namespace welkor
