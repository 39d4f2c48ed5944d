#pragma once
// A line of text built in place, for lines written by the hundred thousand:
// the same cutting and padding as PadRight and ZeroPad (strings.h), and the
// same right-aligned numbers, appended to a fixed buffer without any heap
// allocation.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "textutil/decimal.h"

namespace welkor {

// Copies `n` bytes without a library call: cells are short, and a call
// for each costs more than its copy. Reads and writes none beyond them.
inline void CopyShort(char* to, const char* from, std::size_t n) {
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) std::memcpy(to + i, from + i, 8);
    std::memcpy(to + n - 8, from + n - 8, 8);
  } else if (n >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + n - 4, from + n - 4, 4);
  } else if (n > 0) {
    to[0] = from[0];
    to[n / 2] = from[n / 2];
    to[n - 1] = from[n - 1];
  }
}

class LineBuilder {
 public:
  // Room for a few cells of 255 characters; what does not fit is dropped.
  static constexpr std::size_t kCapacity = 2048;
  static constexpr std::size_t kCellCapacity = 255;

  void Clear() { length_ = 0; }
  std::string_view View() const { return {buffer_, length_}; }

  void Append(std::string_view text) {
    const std::size_t n = std::min(text.size(), kCapacity - length_);
    CopyShort(buffer_ + length_, text.data(), n);
    length_ += n;
  }
  void Append(char c) {
    if (length_ < kCapacity) buffer_[length_++] = c;
  }
  // As PadRight(text, width): cut or filled with blanks to `width`
  // characters, at most 255; nothing for a width of 0 or less.
  void AppendPadRight(std::string_view text, int width) {
    if (width <= 0) return;
    const std::size_t cells = std::min(static_cast<std::size_t>(width), kCellCapacity);
    if (cells + kSlack > kCapacity - length_) return AppendCut(text, cells);
    const std::size_t shown = std::min(text.size(), cells);
    char* at = buffer_ + length_;
    CopyShort(at, text.data(), shown);
    FillShort(at + shown, ' ', cells - shown);
    length_ += cells;
  }
  // The decimal text with blanks or zeros in front up to `width` characters,
  // never cut, at most 255, as ZeroPad(value, width) makes it with zeros.
  void AppendPadLeft(int32_t value, int width) { AppendFilled(value, width, ' '); }
  void AppendPadLeft(int64_t value, int width) { AppendFilled(value, width, ' '); }
  void AppendZeroPad(int32_t value, int width) { AppendFilled(value, width, '0'); }

 private:
  // Room kept free behind a cell, for the eight bytes at a time that
  // FillShort writes.
  static constexpr std::size_t kSlack = 8;

  // Writes `n` bytes `c`, eight at a time: up to seven more behind them,
  // which the caller has room for and writes over or leaves beyond the end.
  static void FillShort(char* to, char c, std::size_t n) {
    const uint64_t eight = 0x0101010101010101ull * static_cast<uint8_t>(c);
    for (std::size_t i = 0; i < n; i += 8) std::memcpy(to + i, &eight, 8);
  }

  template <typename Int>
  void AppendFilled(Int value, int width, char fill) {
    const std::size_t length = DecimalLength(value);
    const std::size_t fills = width > static_cast<int>(length) ? static_cast<std::size_t>(width) - length : 0;
    if (fills + length > kCellCapacity || fills + length + kSlack > kCapacity - length_) {
      return AppendFilledCut(value, length, fills, fill);
    }
    char* at = buffer_ + length_;
    FillShort(at, fill, fills);
    WriteDecimal(value, length, at + fills);
    length_ += fills + length;
  }
  // The rare cases: a cell wider than 255 characters, or a full line.
  void AppendCut(std::string_view text, std::size_t cells);
  void AppendFilledCut(int64_t value, std::size_t length, std::size_t fills, char fill);
  void AppendRepeated(char c, std::size_t count);

  char buffer_[kCapacity];
  std::size_t length_ = 0;
};

}  // namespace welkor
