#include "textutil/line_builder.h"

namespace welkor {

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

void LineBuilder::AppendFilledCut(int64_t value, std::size_t length, std::size_t fills, char fill) {
  char digits[20];
  WriteDecimal(value, length, digits);
  // Filling in front one character at a time, each time keeping the first
  // 255, pushes the digits out of a text wider than 255.
  const std::size_t shownFills = std::min(fills, kCellCapacity);
  AppendRepeated(fill, shownFills);
  Append(std::string_view(digits, std::min(length, kCellCapacity - shownFills)));
}

}  // namespace welkor
