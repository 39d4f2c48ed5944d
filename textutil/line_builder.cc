#include "textutil/line_builder.h"

namespace welkor {

std::size_t FormatDecimal(int32_t value, char* out) {
  uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  std::size_t length = 0;
  if (value < 0) out[length++] = '-';
  while (count > 0) out[length++] = digits[--count];
  return length;
}

void LineBuilder::AppendRepeated(char c, std::size_t count) {
  const std::size_t n = std::min(count, kCapacity - length_);
  std::memset(buffer_ + length_, c, n);
  length_ += n;
}

void LineBuilder::AppendCut(std::string_view text, std::size_t cells) {
  const std::size_t shown = std::min(text.size(), cells);
  Append(text.substr(0, shown));
  AppendRepeated(' ', cells - shown);
}

void LineBuilder::AppendFilledCut(const char* digits, std::size_t length, std::size_t fills, char fill) {
  // Filling in front one character at a time, each time keeping the first
  // 255, pushes the digits out of a text wider than 255.
  const std::size_t shownFills = std::min(fills, kCellCapacity);
  AppendRepeated(fill, shownFills);
  Append(std::string_view(digits, std::min(length, kCellCapacity - shownFills)));
}

}  // namespace welkor
