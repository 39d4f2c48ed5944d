#include "allfix/area_table.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace welkor {
namespace {

constexpr uint64_t kEachByte = 0x0101010101010101ull;

// The bytes 'a' to 'z' of `word` less 20h, every other byte as it is.
uint64_t UpperWord(uint64_t word) {
  const uint64_t low7 = word & (0x7F * kEachByte);
  const uint64_t fromA = low7 + (0x80 - 'a') * kEachByte;    // bit 7 set where the byte is 'a' or above
  const uint64_t pastZ = low7 + (0x80 - 'z' - 1) * kEachByte;  // bit 7 set where it is above 'z'
  const uint64_t lower = fromA & ~pastZ & ~word & (0x80 * kEachByte);
  return word - (lower >> 2);
}

// The last bytes of `tag` from `at` on (fewer than eight) as a word holding
// them in memory order, zero after them.
uint64_t TailWord(std::string_view tag, std::size_t at) {
  uint64_t bits = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (std::size_t i = tag.size(); i-- > at;) bits = bits << 8 | static_cast<uint8_t>(tag[i]);
  } else {
    for (std::size_t i = at; i < at + 8; ++i) bits = bits << 8 | (i < tag.size() ? static_cast<uint8_t>(tag[i]) : 0);
  }
  return bits;
}

// A tag as the table compares it: in whole words, zero after its end, with
// its hash. Tags are at most 255 bytes long.
struct Key {
  static constexpr std::size_t kWords = 32;
  std::array<uint64_t, kWords> words;
  std::size_t length;
  uint32_t hash;

  const char* Bytes() const { return reinterpret_cast<const char*>(words.data()); }
};

// The group byte and the tag (upper-cased when asked), mixed eight bytes at a
// time.
Key MakeKey(uint8_t group, std::string_view tag, bool upperCase) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  Key key;
  key.length = tag.size();
  uint64_t hash = (uint64_t{group} << 8 | tag.size()) * kMultiplier;
  std::size_t word = 0;
  for (std::size_t at = 0; at < tag.size(); at += 8, ++word) {
    uint64_t bits;
    if (at + 8 <= tag.size()) {
      std::memcpy(&bits, tag.data() + at, 8);
    } else {
      bits = TailWord(tag, at);
    }
    if (upperCase) bits = UpperWord(bits);
    key.words[word] = bits;
    hash = (hash ^ bits) * kMultiplier;
    hash ^= hash >> 29;
  }
  // The slot compares two words of every key.
  for (; word < 2; ++word) key.words[word] = 0;
  hash ^= hash >> 32;
  key.hash = static_cast<uint32_t>(hash * kMultiplier >> 32);
  return key;
}

// A held tag: its hash, group and length, then its bytes.
constexpr std::size_t kEntryHead = 6;

const uint8_t* EntryAt(const AreaTable& table, uint32_t offset) {
  return table.blocks[offset / AreaTable::kBlockBytes].get() + offset % AreaTable::kBlockBytes;
}

uint32_t HashOf(const uint8_t* entry) {
  uint32_t hash;
  std::memcpy(&hash, entry, sizeof hash);
  return hash;
}

bool Holds(const AreaTable& table, uint32_t offset, const Key& key, uint8_t group) {
  const uint8_t* entry = EntryAt(table, offset);
  return HashOf(entry) == key.hash && entry[4] == group && entry[5] == key.length &&
         std::memcmp(entry + kEntryHead, key.Bytes(), key.length) == 0;
}

// The slot that holds (group, key), or the free slot where it belongs.
std::size_t Probe(const AreaTable& table, const Key& key, uint8_t group) {
  const std::size_t mask = table.slots.size() - 1;
  std::size_t at = key.hash & mask;
  while (table.slots[at] != AreaTable::kFree && !Holds(table, table.slots[at], key, group)) at = (at + 1) & mask;
  return at;
}

bool Listed(const AreaTable& table, uint8_t group, std::string_view tag, bool upperCase) {
  if (table.slots.empty() || tag.size() > 255) return false;
  return table.slots[Probe(table, MakeKey(group, tag, upperCase), group)] != AreaTable::kFree;
}

// Doubles the slots, placing every used one again.
void Grow(AreaTable& table) {
  std::vector<uint32_t> old(std::max<std::size_t>(16, table.slots.size() * 2), AreaTable::kFree);
  old.swap(table.slots);
  const std::size_t mask = table.slots.size() - 1;
  for (const uint32_t offset : old) {
    if (offset == AreaTable::kFree) continue;
    std::size_t at = HashOf(EntryAt(table, offset)) & mask;
    while (table.slots[at] != AreaTable::kFree) at = (at + 1) & mask;
    table.slots[at] = offset;
  }
}

// Room for `bytes` more at the end of the last block, or in a new one; false
// when the offsets would run out (4 GiB of tags).
bool MakeRoom(AreaTable& table, std::size_t bytes) {
  if (!table.blocks.empty() && table.lastBlockUsed + bytes <= AreaTable::kBlockBytes) return true;
  if ((table.blocks.size() + 1) * AreaTable::kBlockBytes > AreaTable::kFree) return false;
  table.blocks.push_back(std::make_unique_for_overwrite<uint8_t[]>(AreaTable::kBlockBytes));
  table.lastBlockUsed = 0;
  return true;
}

// The bytes the table's slots and blocks of tags take.
std::size_t AreaTableBytes(const AreaTable& table) {
  return table.slots.size() * sizeof(uint32_t) + table.blocks.size() * AreaTable::kBlockBytes;
}

// Whether the table may grow to `bytes` of tags and slots, the slots it
// holds now `oldSlots` bytes besides; marks it full when not.
bool Affords(AreaTable& table, std::size_t bytes, std::size_t oldSlots) {
  if (bytes + oldSlots <= table.mostBytes) return true;
  table.full = true;
  return false;
}

void AddRecord(AreaTable& table, Bytes record, const AreaIndexLayout& layout, uint8_t group) {
  if ((table.used + 1) * 2 > table.slots.size()) {
    const std::size_t slotBytes = table.slots.size() * sizeof(uint32_t);
    if (!Affords(table, AreaTableBytes(table) + std::max<std::size_t>(64, slotBytes), slotBytes)) return;
    Grow(table);
  }
  const Key key = MakeKey(group, ReadText(record, layout.areaName), true);
  const std::size_t slot = Probe(table, key, group);
  if (table.slots[slot] != AreaTable::kFree) return;  // listed before
  const std::size_t bytes = kEntryHead + key.length;
  const bool newBlock = table.blocks.empty() || table.lastBlockUsed + bytes > AreaTable::kBlockBytes;
  if (newBlock && !Affords(table, AreaTableBytes(table) + AreaTable::kBlockBytes, 0)) return;
  if (!MakeRoom(table, bytes)) return;
  const auto offset = static_cast<uint32_t>((table.blocks.size() - 1) * AreaTable::kBlockBytes + table.lastBlockUsed);
  uint8_t* entry = table.blocks.back().get() + table.lastBlockUsed;
  std::memcpy(entry, &key.hash, sizeof key.hash);
  entry[4] = group;
  entry[5] = static_cast<uint8_t>(key.length);
  std::memcpy(entry + kEntryHead, key.Bytes(), key.length);
  table.lastBlockUsed += bytes;
  table.slots[slot] = offset;
  ++table.used;
}

}  // namespace

void AddAreaRecords(AreaTable& table, Bytes records, FormatGeneration generation, uint8_t group) {
  const AreaIndexLayout& layout = AreaIndexLayoutOf(generation);
  for (std::size_t at = 0; at + layout.bytes <= records.size() && !table.full; at += layout.bytes) {
    if (records[at + layout.groupNumber] != group) continue;
    AddRecord(table, records.subspan(at, layout.bytes), layout, group);
  }
}

bool AreaListed(const AreaTable& table, uint8_t group, std::string_view upperTag) {
  return Listed(table, group, upperTag, false);
}

bool AreaListedAnyCase(const AreaTable& table, uint8_t group, std::string_view tag) {
  return Listed(table, group, tag, true);
}

bool AreaTableOutgrowsNearCaches(const AreaTable& table) {
  // About the size of a second-level cache.
  constexpr std::size_t kNearCacheBytes = 512 * 1024;
  const std::size_t tagBytes =
      table.blocks.empty() ? 0 : (table.blocks.size() - 1) * AreaTable::kBlockBytes + table.lastBlockUsed;
  return table.slots.size() * sizeof(uint32_t) + tagBytes > kNearCacheBytes;
}

}  // namespace welkor
