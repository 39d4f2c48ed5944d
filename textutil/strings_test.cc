/*
 * Runs the string operations over tables of inputs and expected results, mostly at the edges:
 * empty texts, widths and counts of zero or less, the 255-character cut and the ends of the
 * integer ranges. ZeroPad is checked side by side with PadLeft, the tests' own model, since both
 * follow the same rules for filling in front. Operations that change their argument in place work
 * on a copy of the table row.
 */
#include "textutil/strings.h"

#include <gtest/gtest.h>

#include <string>

#include "textutil/testing/pad_left.h"

namespace welkor {
namespace {

using testing::PadLeft;

std::string Blanks(std::size_t n) { return std::string(n, ' '); }

// Position 6 of "abcdef" is the last that yields a character; 7 already gives the empty text. The
// 16-bit extremes show that neither limit upsets the position arithmetic.
TEST(Strings, SubstringClampsIndexAndCount) {
  struct Case {
    const char* text;
    int16_t index, count;
    const char* expected;
  } cases[] = {
      {"abcdef", 2, 3, "bcd"},  {"abcdef", 0, 2, "ab"},     {"abcdef", -5, 2, "ab"},
      {"abcdef", 4, 99, "def"}, {"abcdef", 6, 1, "f"},      {"abcdef", 7, 1, ""},
      {"abcdef", 3, 0, ""},     {"abcdef", 3, -1, ""},      {"", 1, 5, ""},
      {"abc", 1, INT16_MAX, "abc"}, {"abc", INT16_MIN, 1, "a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Substring(c.text, c.index, c.count), c.expected)
        << c.text << " " << c.index << " " << c.count;
  }
}

TEST(Strings, PadRightCutsOrFillsToWidth) {
  struct Case {
    std::string text;
    int16_t width;
    std::string expected;
  } cases[] = {
      {"abc", 5, "abc  "},   {"abcdef", 4, "abcd"}, {"abc", 0, ""},  {"abc", -3, ""},
      {"", 3, Blanks(3)},    {" ", 1, " "},         {"", -1, ""},    {"abc", 3, "abc"},
      {"abc", INT16_MIN, ""},
      // Every blank appended keeps the first 255 characters.
      {"0123456789", 300, "0123456789" + Blanks(245)},
      {"", INT16_MAX, Blanks(255)},
      {std::string(255, 'x'), 256, std::string(255, 'x')},
  };
  // At width 300, ten characters gain only 245 blanks, because the result stops at 255.
  for (const Case& c : cases) {
    EXPECT_EQ(PadRight(c.text, c.width), c.expected) << '"' << c.text << "\" " << c.width;
  }
}

TEST(Strings, RemoveBlanksAndTrimLeadingTouchOnlyBlanks) {
  // The tab has to survive: only the character 20h counts as a blank.
  std::string s = " a\tb  c ";
  RemoveBlanks(s);
  EXPECT_EQ(s, "a\tbc");

  struct Case {
    std::string text, expected;
  } trims[] = {{"   ", ""}, {"", ""}, {"  a b ", "a b "}, {"\t a", "\t a"}, {"ab", "ab"}};
  // Taken by value because TrimLeading edits the text it is given.
  for (Case c : trims) {
    TrimLeading(c.text);
    EXPECT_EQ(c.text, c.expected);
  }
}

TEST(Strings, DecimalTextOfExtremes) {
  EXPECT_EQ(DecimalText(0), "0");
  EXPECT_EQ(DecimalText(-7), "-7");
  EXPECT_EQ(DecimalText(65535), "65535");
  EXPECT_EQ(DecimalText(INT32_MIN), "-2147483648");
  // The magnitude of this value does not fit in int64_t, so it shows that the digits are taken
  // from an unsigned number.
  EXPECT_EQ(DecimalText(INT64_MIN), "-9223372036854775808");
  EXPECT_EQ(DecimalText(INT64_MAX), "9223372036854775807");
}

TEST(Strings, ZeroPadAndPadLeftFillInFront) {
  struct Case {
    int32_t value;
    int16_t width;
    std::string zeroPadded, blankPadded;
  } cases[] = {
      {5, 2, "05", " 5"},
      {1997, 4, "1997", "1997"},
      {123, 2, "123", "123"},  // never cut
      {0, 7, "0000000", Blanks(6) + "0"},
      {-5, 4, "00-5", "  -5"},  // the fill goes in front of the minus
      {1234, 10, "0000001234", Blanks(6) + "1234"},
      {-1, 3, "0-1", " -1"},
      {2147483647, 5, "2147483647", "2147483647"},
      {INT32_MIN, 12, "0-2147483648", " -2147483648"},
      {7, 0, "7", "7"},
      {7, -4, "7", "7"},
      // Each prefixing keeps the first 255 characters: the digits go.
      {5, 300, std::string(255, '0'), Blanks(255)},
      {42, 256, std::string(254, '0') + "4", Blanks(254) + "4"},
      {42, 255, std::string(253, '0') + "42", Blanks(253) + "42"},
  };
  // Both functions get the same value and width, so a row differs only in the fill character. At
  // width 256 the 254 fill characters leave room for just the "4" of 42.
  for (const Case& c : cases) {
    EXPECT_EQ(ZeroPad(c.value, c.width), c.zeroPadded) << c.value << " " << c.width;
    EXPECT_EQ(PadLeft(c.value, c.width), c.blankPadded) << c.value << " " << c.width;
  }
}

// Each argument starts with a two-character switch, so the number is read from position 3. The
// flag in a row separates a real zero, as in "-G-0", from a text that is no number, since
// ParamNumber gives 0 for both.
TEST(Strings, ParamNumberReadsTheWholeSyntaxOrGivesZero) {
  struct Case {
    const char* argument;
    int32_t expected;
    bool number = true;  // false: not a number, ParamNumberIfAny gives nothing
  } cases[] = {
      {"-G1 2", 12},  // blanks are removed first
      {"-G", 0, false},
      {"-GABC", 0, false},
      {"-G-7", -7},
      {"-G+7", 7},
      {"-G$1F", 31},
      {"-G$1f", 31},
      {"-G007", 7},
      {"-G-0", 0},
      {"-G2147483647", 2147483647},
      {"-G2147483648", 0, false},
      {"-G-2147483648", INT32_MIN},
      {"-G-2147483649", 0, false},
      {"-G00000000002147483647", 2147483647},
      {"-G99999999999999999999", 0, false},
      {"-G12X", 0, false},
      {"-G+", 0, false},
      {"-G-", 0, false},
      {"-G$", 0, false},
      {"-G-$", 0, false},
      {"-G+-7", 0, false},
      {"-G$-1", 0, false},
      {"-G$G", 0, false},
      {"-G1.5", 0, false},
      {"-G 1 ", 1},
      {"-G\t1", 0, false},  // only blanks are removed
      // Hexadecimal: the 32-bit pattern, read as two's complement.
      {"-G$7FFFFFFF", 2147483647},
      {"-G$80000000", INT32_MIN},
      {"-G$FFFFFFFF", -1},
      {"-G$00000000FFFFFFFF", -1},  // leading zeros do not count
      {"-G$100000000", 0, false},   // does not fit in 32 bits
      {"-G-$1F", -31},
      {"-G-$FFFFFFFF", 1},
      {"-G-$80000000", INT32_MIN},  // the negation wraps
      {"-G+$10", 16},
  };
  for (const Case& c : cases) {
    const std::string argument = c.argument;
    // The length of the whole argument is more than what remains from position 3; Substring stops
    // at the end, so the entire rest is read.
    const auto length = static_cast<int16_t>(argument.size());
    EXPECT_EQ(ParamNumber(argument, 3, length), c.expected) << argument;
    EXPECT_EQ(ParamNumberIfAny(argument, 3, length).has_value(), c.number) << argument;
  }
  // The count limits what is read: one character of "12" gives 1. The next two cases cut out an
  // empty text, which is not a number and so gives 0.
  EXPECT_EQ(ParamNumber("-G12", 3, 1), 1);
  EXPECT_EQ(ParamNumber("-G12", 3, -1), 0);
  EXPECT_EQ(ParamNumber("-G12", 9, 1), 0);
  // Index 0 counts as 1, and the count may run past the end.
  EXPECT_EQ(ParamNumber("12", 0, 5), 12);
}

TEST(Strings, ParamTextDropsLeadingBlanksOnly) {
  EXPECT_EQ(ParamText("-A  C:\\AF", 3, 9), "C:\\AF");
  EXPECT_EQ(ParamText("-A", 3, 2), "");
  EXPECT_EQ(ParamText("-G5", 1, 2), "-G");
  // The cut comes before the trimming, so the leading blank uses up one of the two characters and
  // only "-" is left.
  EXPECT_EQ(ParamText(" -G5", 1, 2), "-");
  // Blanks inside and at the end stay, which keeps a directory name with a blank whole.
  EXPECT_EQ(ParamText("-A C:\\MY AF ", 3, 11), "C:\\MY AF ");
}

TEST(Strings, UpperCopyChangesOnlyAsciiLetters) {
  EXPECT_EQ(UpperCopy("c:\\allfix\\\x84"), "C:\\ALLFIX\\\x84");  // 84h, a-umlaut, stays
  std::string all;
  // All 256 byte values go in, the zero byte included, so each byte's index in the string equals
  // its value.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::string upper = UpperCopy(all);
  for (int b = 0; b < 256; ++b) {
    const int expected = (b >= 'a' && b <= 'z') ? b - 0x20 : b;
    // Plain char may be signed, and bytes from 80h up would then compare as negative numbers
    // without this cast.
    EXPECT_EQ(static_cast<unsigned char>(upper[b]), expected) << b;
  }
  EXPECT_EQ(UpperCopy(std::string(300, 'a')), std::string(300, 'A'));  // no length cut
}

TEST(Strings, AddBackslashCompletesADirectory) {
  struct Case {
    std::string path, expected;
  } cases[] = {
      {"C:\\AF", "C:\\AF\\"},
      {"C:\\", "C:\\"},
      {"", "\\"},
      {"/home/fido", "/home/fido\\"},
      {std::string(254, 'x'), std::string(254, 'x') + "\\"},
      {std::string(255, 'x'), std::string(255, 'x')},  // no room: unchanged
  };
  // Only a backslash counts as an ending, so a path with forward slashes gains one too. At 255
  // characters the added backslash is cut off again.
  for (Case c : cases) {
    AddBackslash(c.path);
    EXPECT_EQ(c.path, c.expected);
  }
}

}  // namespace
}  // namespace welkor
