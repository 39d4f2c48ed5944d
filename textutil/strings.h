#pragma once
// Cutting and padding texts, numbers as padded decimal text, and reading
// values out of command-line arguments. Positions count from 1; widths,
// indexes and counts are signed 16-bit. No operation fails: a text that is
// not a number reads as 0.

#include <cstdint>
#include <optional>

#include "textutil/text_capacity.h"

namespace welkor {

// True for the ASCII digits 0 to 9.
bool IsDigit(char c);

// The characters from position `index` on, `count` of them or fewer when the
// text ends first. An index below 1 counts as 1, one beyond the text gives the
// empty text, a negative count counts as 0.
std::string Substring(const std::string& text, int16_t index, int16_t count);

// `text` cut or filled with blanks on the right to `width` characters; a
// width of 0 or less gives the empty text, one above 255 gives 255 characters.
std::string PadRight(const std::string& text, int16_t width);

// Deletes every blank (20h only; tabs stay).
void RemoveBlanks(std::string& text);

// Deletes the leading blanks.
void TrimLeading(std::string& text);

// Decimal text: digits of the magnitude, "-" before a negative value.
std::string DecimalText(int64_t value);

// Decimal text of `value` with zeros in front up to `width` characters. A
// longer text is returned whole; the zeros go in front of a minus sign; every
// prefixing keeps the first 255 characters.
std::string ZeroPad(int32_t value, int16_t width);

// The number spelled by Substring(text, index, count) with all blanks removed:
// an optional sign, then decimal digits or "$" and hexadecimal digits.
// Anything else, or a value out of range, gives 0.
int32_t ParamNumber(const std::string& text, int16_t index, int16_t count);
// The same reading, but nothing where ParamNumber gives 0 for a text that is
// not a number or does not fit.
std::optional<int32_t> ParamNumberIfAny(const std::string& text, int16_t index, int16_t count);

// Substring(text, index, count) without its leading blanks.
std::string ParamText(const std::string& text, int16_t index, int16_t count);

// The letters a to z upper-cased; every other byte unchanged (no locale).
constexpr char UpperChar(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c; }

// A copy with UpperChar applied to every byte.
std::string UpperCopy(std::string_view text);

// `text` as a string, copied whole at run time. A literal that the compiler
// copies into a string in place is built out of immediate values and
// 16-byte pieces, which stand in the program as fragments of its words
// (" mor" of " more"), and Debian's lintian takes such a fragment for a
// misspelt word; a text that comes through here stays one piece in the
// program's data. For the few texts whose fragments lintian flags (the
// Package.deb test builds and checks the package).
std::string WholeText(const char* text);

// Appends "\" unless the path already ends with one (an empty path becomes
// "\"; a path of 255 characters stays as it is).
void AddBackslash(std::string& path);

}  // namespace welkor
