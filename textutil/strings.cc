/*
 * Cuts, pads and converts texts whose positions count from 1. Substring settles the limits of
 * index and count, and PadRight, ParamNumberIfAny and ParamText rely on it for that. A number in
 * an argument passes through Substring, RemoveBlanks and ReadNumber, which takes the whole
 * remaining text or gives nothing.
 */
#include "textutil/strings.h"

#include <algorithm>
#include <optional>

namespace welkor {
namespace {

// Prefixes `count` copies of `fill`; as if each one were put in front on its
// own and the text cut to its first 255 characters every time.
std::string FillInFront(std::string text, char fill, int count) {
  // Returns before the cast below, which would turn a negative count into a huge length.
  if (count < 1) return text;
  std::string result(static_cast<std::size_t>(count), fill);
  result += text;
  // One cut at the end is enough because only leading characters are kept: 42 at width 256 is 254
  // zeros and "42", cut to 254 zeros and "4".
  KeepFirst(result);
  return result;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads the whole of `s` (blanks already removed) as a number; nothing when
// it is not one or does not fit.
std::optional<int32_t> ReadNumber(const std::string& s) {
  std::size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  if (i < s.size() && s[i] == '$') {
    ++i;
    if (i == s.size()) return std::nullopt;
    uint32_t pattern = 0;
    for (; i < s.size(); ++i) {
      const int digit = HexValue(s[i]);
      if (digit < 0) return std::nullopt;
      // Tested before the shift, while the top four bits can still be seen. Leading zeros leave
      // the pattern at 0, so any number of them passes.
      if (pattern > 0x0FFFFFFFu) return std::nullopt;  // a ninth significant digit
      pattern = pattern << 4 | static_cast<uint32_t>(digit);
    }
    // The 32-bit pattern is a two's-complement number; negating it wraps
    // (so "-$80000000" stays -2147483648).
    if (negative) pattern = 0u - pattern;
    return static_cast<int32_t>(pattern);
  }
  if (i == s.size()) return std::nullopt;
  // The negative range reaches one further. Testing after each digit also keeps the magnitude far
  // too small to overflow 64 bits at the next multiplication.
  const uint64_t limit = negative ? 2147483648u : 2147483647u;
  uint64_t magnitude = 0;
  for (; i < s.size(); ++i) {
    if (!IsDigit(s[i])) return std::nullopt;
    magnitude = magnitude * 10 + static_cast<uint64_t>(s[i] - '0');
    if (magnitude > limit) return std::nullopt;
  }
  return static_cast<int32_t>(negative ? -static_cast<int64_t>(magnitude)
                                       : static_cast<int64_t>(magnitude));
}

}  // namespace

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Substring(const std::string& text, int16_t index, int16_t count) {
  const std::size_t start = index < 1 ? 0 : static_cast<std::size_t>(index - 1);
  // Must come before substr, which throws when the start lies beyond the end, and before a
  // negative count is cast to an unsigned size.
  if (start >= text.size() || count <= 0) return {};
  return text.substr(start, static_cast<std::size_t>(count));
}

std::string PadRight(const std::string& text, int16_t width) {
  std::string work = text;
  KeepFirst(work);
  const int length = static_cast<int>(work.size());
  // A negative width also lands here, even for an empty text, and Substring gives the empty text
  // for it.
  if (length > width) return Substring(work, 1, width);
  const int blanks = std::min<int>(width, static_cast<int>(kTextCapacity)) - length;
  if (blanks > 0) work.append(static_cast<std::size_t>(blanks), ' ');
  return work;
}

void RemoveBlanks(std::string& text) {
  text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
}

void TrimLeading(std::string& text) {
  // In a text of blanks alone the search gives npos, and erasing npos characters empties the text.
  text.erase(0, text.find_first_not_of(' '));
}

std::string DecimalText(int64_t value) {
  // The magnitude as unsigned, so the smallest value has one too.
  uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  // The longest text is 20 characters: a minus sign and 19 digits. They are written from the back,
  // lowest digit first.
  char digits[24];
  char* end = digits + sizeof digits;
  char* p = end;
  // The body runs once even for 0, which gives "0" and not an empty text.
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (value < 0) *--p = '-';
  return std::string(p, end);
}

std::string ZeroPad(int32_t value, int16_t width) {
  const std::string s = DecimalText(value);
  return FillInFront(s, '0', width - static_cast<int>(s.size()));
}

std::optional<int32_t> ParamNumberIfAny(const std::string& text, int16_t index, int16_t count) {
  std::string s = Substring(text, index, count);
  RemoveBlanks(s);
  return ReadNumber(s);
}

int32_t ParamNumber(const std::string& text, int16_t index, int16_t count) {
  return ParamNumberIfAny(text, index, count).value_or(0);
}

std::string ParamText(const std::string& text, int16_t index, int16_t count) {
  std::string s = Substring(text, index, count);
  TrimLeading(s);
  return s;
}

std::string WholeText(const char* text) { return text; }

std::string UpperCopy(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperChar(c);
  return upper;
}

void AddBackslash(std::string& path) {
  // Tested first so that a path already ending in a backslash is left alone, whatever its length.
  if (!path.empty() && path.back() == '\\') return;
  path += '\\';
  KeepFirst(path);
}

}  // namespace welkor
