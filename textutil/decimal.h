#pragma once
// Numbers in decimal, for texts written by the hundred thousand: how long
// the text is, and the text written in place.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace welkor {

// The number of characters of `value` in decimal, "-" included; counted from
// the number's bit width, for numbers asked about by the million.
inline std::size_t DecimalLength(int64_t value) {
  static constexpr auto kPowersOfTen = [] {
    std::array<uint64_t, 20> powers{};
    uint64_t power = 1;
    for (uint64_t& p : powers) p = std::exchange(power, power * 10);
    return powers;
  }();
  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const auto guess = static_cast<std::size_t>(std::bit_width(magnitude | 1)) * 1233 >> 12;
  const std::size_t digits = guess + (magnitude >= kPowersOfTen[guess] ? 1 : 0);
  return std::max<std::size_t>(digits, 1) + (value < 0 ? 1 : 0);
}

// Writes the decimal text of `value` into `out`: the `length` characters
// that DecimalLength(value) counts.
// Two digits at a time, from the last.
template <typename Unsigned, typename Signed>
inline void WriteDecimalAs(Signed value, std::size_t length, char* out) {
  static constexpr auto kPairs = [] {
    std::array<char, 200> pairs{};
    for (int i = 0; i < 100; ++i) {
      pairs[static_cast<std::size_t>(2 * i)] = static_cast<char>('0' + i / 10);
      pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
    }
    return pairs;
  }();
  Unsigned rest = value < 0 ? Unsigned{0} - static_cast<Unsigned>(value) : static_cast<Unsigned>(value);
  char* at = out + length;
  while (rest >= 100) {
    const auto pair = static_cast<std::size_t>(rest % 100) * 2;
    rest /= 100;
    at -= 2;
    at[0] = kPairs[pair];
    at[1] = kPairs[pair + 1];
  }
  if (rest >= 10) {
    at -= 2;
    at[0] = kPairs[static_cast<std::size_t>(rest) * 2];
    at[1] = kPairs[static_cast<std::size_t>(rest) * 2 + 1];
  } else {
    *--at = static_cast<char>('0' + rest);
  }
  if (value < 0) *--at = '-';
}
inline void WriteDecimal(int32_t value, std::size_t length, char* out) {
  WriteDecimalAs<uint32_t>(value, length, out);
}
inline void WriteDecimal(int64_t value, std::size_t length, char* out) {
  WriteDecimalAs<uint64_t>(value, length, out);
}

}  // namespace welkor
