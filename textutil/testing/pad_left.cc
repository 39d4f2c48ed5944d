/*
 * Puts blanks before a number's DecimalText, then cuts with KeepFirst; a text already filling the
 * width returns early, uncut.
 */
#include "textutil/testing/pad_left.h"

#include "textutil/strings.h"

namespace welkor::testing {

std::string PadLeft(int64_t value, int16_t width) {
  const std::string digits = DecimalText(value);
  const int blanks = width - static_cast<int>(digits.size());
  if (blanks < 1) return digits;
  std::string padded = std::string(static_cast<std::size_t>(blanks), ' ') + digits;
  KeepFirst(padded);
  return padded;
}

}  // namespace welkor::testing
