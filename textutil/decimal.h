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
template <typename Unsigned, typename Signed>
inline void WriteDecimalAs(Signed value, std::size_t length, char* out) {
  Unsigned rest = value < 0 ? Unsigned{0} - static_cast<Unsigned>(value) : static_cast<Unsigned>(value);
  char* at = out + length;
  do {
    *--at = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) *--at = '-';
}
inline void WriteDecimal(int32_t value, std::size_t length, char* out) {
  WriteDecimalAs<uint32_t>(value, length, out);
}
inline void WriteDecimal(int64_t value, std::size_t length, char* out) {
  WriteDecimalAs<uint64_t>(value, length, out);
}

}  // namespace welkor
