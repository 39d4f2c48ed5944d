#pragma once
// The answers to the area question kept by the tag as the records spell it
// (letter case and all), for tags of up to 24 characters. A scan asks about
// the same few thousand spellings over and over: a kept answer costs a few
// loads and one compare instead of upper-casing, hashing and probing the
// group's table. A spelling is looked for in a few slots from the one its
// hash gives and takes the first free one of them; when all are taken it
// takes the first, and the answer it pushes out is asked again when its
// spelling comes back.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace welkor {

struct AreaMemo {
  static constexpr std::size_t kSlotBits = 14;  // a hub's few thousand spellings
  static constexpr std::size_t kProbes = 4;
  static constexpr std::size_t kLongest = 24;
  struct alignas(32) Slot {
    uint64_t words[3] = {0, 0, 0};  // the tag, zero after its end
    uint8_t length = 0;
    uint8_t answer = 0;  // 0: none yet, 1: not listed, 2: listed
  };
  AreaMemo() = default;
  explicit AreaMemo(std::size_t slotBits) : slotBits(slotBits), slots((std::size_t{1} << slotBits) + kProbes - 1) {}

  std::size_t slotBits = kSlotBits;
  std::vector<Slot> slots = std::vector<Slot>((std::size_t{1} << kSlotBits) + kProbes - 1);
};

namespace area_memo {

// Eight bytes of `tag` from `at` in memory order, zero after its end;
// `readable` bytes from the tag's start may be read (at least its own).
inline uint64_t Word(std::string_view tag, std::size_t at, std::size_t readable) {
  uint64_t bits = 0;
  if (at >= tag.size()) return 0;
  const std::size_t left = tag.size() - at;
  if (left >= 8 || (std::endian::native == std::endian::little && at + 8 <= readable)) {
    std::memcpy(&bits, tag.data() + at, 8);
    if (left < 8) bits &= ~uint64_t{0} >> (8 * (8 - left));
    return bits;
  }
  unsigned char bytes[8] = {};
  for (std::size_t i = 0; i < left; ++i) bytes[i] = static_cast<unsigned char>(tag[at + i]);
  std::memcpy(&bits, bytes, 8);
  return bits;
}

}  // namespace area_memo

namespace area_memo {

// `ask(tag)`, kept in `slot` unless it is null.
template <typename Ask>
[[gnu::noinline]] bool AskAndKeep(AreaMemo::Slot* slot, uint64_t w0, uint64_t w1, uint64_t w2, std::string_view tag,
                                  Ask& ask) {
  const bool listed = ask(tag);
  if (slot != nullptr) *slot = {{w0, w1, w2}, static_cast<uint8_t>(tag.size()), static_cast<uint8_t>(listed ? 2 : 1)};
  return listed;
}

}  // namespace area_memo

namespace area_memo {

// `tag` as the memo compares it, in three words, zero after its end.
struct Key {
  uint64_t w0, w1, w2;
};

[[gnu::always_inline]] inline Key KeyOf(std::string_view tag, std::size_t readable) {
  Key key;
  if (std::endian::native == std::endian::little && readable >= AreaMemo::kLongest) [[likely]] {
    // As a scan has its tags: the three words loaded whole, the bytes after
    // the tag cleared.
    std::memcpy(&key.w0, tag.data(), 8);
    std::memcpy(&key.w1, tag.data() + 8, 8);
    std::memcpy(&key.w2, tag.data() + 16, 8);
    const auto keep = [](uint64_t word, std::size_t bytes) {
      return bytes >= 8 ? word : word & ~(~uint64_t{0} << (8 * bytes));
    };
    const std::size_t n = tag.size();
    key.w0 = keep(key.w0, n);
    key.w1 = keep(key.w1, n > 8 ? n - 8 : 0);
    key.w2 = keep(key.w2, n > 16 ? n - 16 : 0);
  } else {
    key.w0 = Word(tag, 0, readable);
    key.w1 = Word(tag, 8, readable);
    key.w2 = Word(tag, 16, readable);
  }
  return key;
}

// The first slot a tag of `length` bytes with `key` is looked for in.
inline AreaMemo::Slot* FirstSlot(AreaMemo& memo, const Key& key, std::size_t length) {
  const uint64_t mixed = (key.w0 * 0x9E3779B97F4A7C15ull) ^ (key.w1 * 0xC2B2AE3D27D4EB4Full) ^ (key.w2 + length);
  return &memo.slots[(mixed * 0x165667B19E3779F9ull) >> (64 - memo.slotBits)];
}

}  // namespace area_memo

// The answer for `tag`: kept, or `ask(tag)` kept for the next time. A tag
// longer than 24 characters is always asked. `readable` is as for
// area_memo::Word. Inline up to the question, which is rare.
template <typename Ask>
[[gnu::always_inline]] inline bool MemoAreaAnswer(AreaMemo& memo, std::string_view tag, std::size_t readable, Ask ask) {
  if (tag.size() > AreaMemo::kLongest) [[unlikely]] return area_memo::AskAndKeep(nullptr, 0, 0, 0, tag, ask);
  const area_memo::Key key = area_memo::KeyOf(tag, readable);
  AreaMemo::Slot* const first = area_memo::FirstSlot(memo, key, tag.size());
  AreaMemo::Slot* slot = first;
  for (std::size_t probe = 0; probe < AreaMemo::kProbes; ++probe, ++slot) {
    if (slot->answer == 0) break;
    if (slot->length == tag.size() && slot->words[0] == key.w0 && slot->words[1] == key.w1 &&
        slot->words[2] == key.w2) {
      return slot->answer == 2;
    }
  }
  if (slot == first + AreaMemo::kProbes) slot = first;
  return area_memo::AskAndKeep(slot, key.w0, key.w1, key.w2, tag, ask);
}

}  // namespace welkor
