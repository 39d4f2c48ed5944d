#pragma once
// The tests' model of a number right-aligned in a column: the padding that
// LineBuilder::AppendPadLeft does without allocating, written plainly with
// strings.

#include <cstdint>
#include <string>

namespace welkor::testing {

// Decimal text of `value` with blanks in front up to `width` characters. A
// longer text is returned whole; the blanks go in front of a minus sign; the
// result keeps its first 255 characters, so a width beyond that pushes the
// digits out.
std::string PadLeft(int64_t value, int16_t width);

}  // namespace welkor::testing
