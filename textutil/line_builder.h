#pragma once
// A line of text built in place, for lines written by the hundred thousand:
// the same cutting and padding as PadRight, PadLeft and ZeroPad (strings.h),
// appended to a fixed buffer without any heap allocation.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace welkor {

// The decimal text of `value` into `out` (room for 11 characters); gives its
// length.
std::size_t FormatDecimal(int32_t value, char* out);

class LineBuilder {
 public:
  // Room for a few cells of 255 characters; what does not fit is dropped.
  static constexpr std::size_t kCapacity = 2048;
  static constexpr std::size_t kCellCapacity = 255;

  void Clear() { length_ = 0; }
  std::string_view View() const { return {buffer_, length_}; }

  void Append(std::string_view text) {
    const std::size_t n = std::min(text.size(), kCapacity - length_);
    if (n > 0) std::memcpy(buffer_ + length_, text.data(), n);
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
    if (cells > kCapacity - length_) return AppendCut(text, cells);
    const std::size_t shown = std::min(text.size(), cells);
    char* at = buffer_ + length_;
    if (shown > 0) std::memcpy(at, text.data(), shown);
    for (std::size_t i = shown; i < cells; ++i) at[i] = ' ';
    length_ += cells;
  }
  // As PadLeft(value, width) and ZeroPad(value, width): the decimal text with
  // blanks or zeros in front up to `width` characters, never cut, at most 255.
  void AppendPadLeft(int32_t value, int width) { AppendFilled(value, width, ' '); }
  void AppendZeroPad(int32_t value, int width) { AppendFilled(value, width, '0'); }

 private:
  void AppendFilled(int32_t value, int width, char fill) {
    char digits[11];
    const std::size_t length = FormatDecimal(value, digits);
    const std::size_t fills = width > static_cast<int>(length) ? static_cast<std::size_t>(width) - length : 0;
    if (fills + length > kCellCapacity || fills + length > kCapacity - length_) {
      return AppendFilledCut(digits, length, fills, fill);
    }
    char* at = buffer_ + length_;
    for (std::size_t i = 0; i < fills; ++i) at[i] = fill;
    std::memcpy(at + fills, digits, length);
    length_ += fills + length;
  }
  // The rare cases: a cell wider than 255 characters, or a full line.
  void AppendCut(std::string_view text, std::size_t cells);
  void AppendFilledCut(const char* digits, std::size_t length, std::size_t fills, char fill);
  void AppendRepeated(char c, std::size_t count);

  char buffer_[kCapacity];
  std::size_t length_ = 0;
};

}  // namespace welkor
