#include "allfix/area_table.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace welkor {
namespace {

// The group byte and the tag, mixed eight bytes at a time.
uint32_t HashOf(uint8_t group, std::string_view tag) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
  uint64_t hash = (uint64_t{group} << 8 | tag.size()) * kMultiplier;
  std::size_t at = 0;
  for (; at + 8 <= tag.size(); at += 8) {
    uint64_t word;
    std::memcpy(&word, tag.data() + at, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  if (at < tag.size()) {
    uint64_t word = 0;
    std::memcpy(&word, tag.data() + at, tag.size() - at);
    hash = (hash ^ word) * kMultiplier;
  }
  hash ^= hash >> 32;
  return static_cast<uint32_t>(hash * kMultiplier >> 32);
}

bool SlotHolds(const AreaTable& table, const AreaTable::Slot& slot, uint32_t hash, uint8_t group,
               std::string_view tag) {
  if (slot.hash != hash || slot.group != group || slot.length != tag.size()) return false;
  const std::size_t head = std::min(tag.size(), AreaTable::kHeadBytes);
  if (head > 0 && std::memcmp(slot.head, tag.data(), head) != 0) return false;
  return tag.size() <= head || std::string_view(table.tags).substr(slot.offset, slot.length) == tag;
}

// The slot that holds (group, tag), or the free slot where it belongs.
std::size_t Probe(const AreaTable& table, uint32_t hash, uint8_t group, std::string_view tag) {
  const std::size_t mask = table.slots.size() - 1;
  std::size_t at = hash & mask;
  while (table.slots[at].used && !SlotHolds(table, table.slots[at], hash, group, tag)) {
    at = (at + 1) & mask;
  }
  return at;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

}  // namespace

AreaTable BuildAreaTable(Bytes file, FormatGeneration generation) {
  const AreaIndexLayout& layout = AreaIndexLayoutOf(generation);
  const std::size_t records = file.size() / layout.bytes;
  AreaTable table;
  table.slots.resize(std::bit_ceil(std::max<std::size_t>(16, records * 2)));
  std::string tag;
  for (std::size_t i = 0; i < records; ++i) {
    const Bytes record = file.subspan(i * layout.bytes, layout.bytes);
    const uint8_t group = ReadU8(record, layout.groupNumber);
    tag = ReadText(record, layout.areaName);
    std::transform(tag.begin(), tag.end(), tag.begin(), Upper);
    const uint32_t hash = HashOf(group, tag);
    AreaTable::Slot& slot = table.slots[Probe(table, hash, group, tag)];
    if (slot.used) continue;  // listed before
    slot = {hash, static_cast<uint32_t>(table.tags.size()), static_cast<uint8_t>(tag.size()), group, true, {}};
    tag.copy(slot.head, AreaTable::kHeadBytes);
    table.tags += tag;
  }
  return table;
}

bool AreaListed(const AreaTable& table, uint8_t group, std::string_view upperTag) {
  if (table.slots.empty() || upperTag.size() > 255) return false;
  const uint32_t hash = HashOf(group, upperTag);
  return table.slots[Probe(table, hash, group, upperTag)].used;
}

void PrefetchArea(const AreaTable& table, uint8_t group, std::string_view upperTag) {
  if (table.slots.empty()) return;
  const AreaTable::Slot* slot = &table.slots[HashOf(group, upperTag) & (table.slots.size() - 1)];
  __builtin_prefetch(slot);
  __builtin_prefetch(reinterpret_cast<const char*>(slot + 1) - 1);
}

}  // namespace welkor
