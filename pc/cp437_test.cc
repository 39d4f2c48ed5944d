/*
 * Checks the code page 437 tables in both directions, with chosen glyphs as samples and loops over
 * the byte values for the general rules. Together the loops make sure that no byte can reach a
 * terminal as a control character below 20h.
 */
#include "pc/cp437.h"

#include <gtest/gtest.h>

namespace welkor {
namespace {

TEST(Cp437, EveryByteIsAGlyph) {
  EXPECT_EQ(Cp437Utf8(0x00), " ");
  EXPECT_EQ(Cp437Utf8(0x01), "☺");
  EXPECT_EQ(Cp437Utf8(0x07), "•");
  EXPECT_EQ(Cp437Utf8(0x1B), "←");
  EXPECT_EQ(Cp437Utf8(0x1F), "▼");
  EXPECT_EQ(Cp437Utf8('A'), "A");
  EXPECT_EQ(Cp437Utf8(0x7F), "⌂");
  EXPECT_EQ(Cp437Utf8(0x81), "ü");
  EXPECT_EQ(Cp437Utf8(0xC9), "╔");
  EXPECT_EQ(Cp437Utf8(0xCD), "═");
  EXPECT_EQ(Cp437Utf8(0xDB), "█");
  EXPECT_EQ(Cp437Utf8(0xE1), "ß");
  // FFh is the no-break space, distinct from 20h, so it can be mapped back.
  EXPECT_EQ(Cp437Utf8(0xFF), "\u00a0");
  for (int b = 0; b < 256; ++b) {
    EXPECT_GE(Cp437ToUnicode(static_cast<uint8_t>(b)), 0x20u) << b;
  }
}

TEST(Cp437, UnicodeMapsBackToTheSameByte) {
  // Starts at 1 because 00h also shows as a space, and a space maps back to 20h.
  for (int b = 1; b < 256; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(b))), b) << b;
  }
  EXPECT_EQ(UnicodeToCp437(U' '), 0x20);
  EXPECT_EQ(UnicodeToCp437(U'€'), std::nullopt);
}

TEST(Cp437, AsciiStandInsArePrintable) {
  EXPECT_EQ(Cp437Ascii(0xC4), '-');
  EXPECT_EQ(Cp437Ascii(0xCD), '=');
  EXPECT_EQ(Cp437Ascii(0xB3), '|');
  EXPECT_EQ(Cp437Ascii(0xBA), '|');
  EXPECT_EQ(Cp437Ascii(0xC9), '+');
  EXPECT_EQ(Cp437Ascii(0xDA), '+');
  EXPECT_EQ(Cp437Ascii(0xB1), '#');
  EXPECT_EQ(Cp437Ascii(0x81), 'u');
  EXPECT_EQ(Cp437Ascii(0x8E), 'A');
  EXPECT_EQ(Cp437Ascii(0x00), ' ');
  EXPECT_EQ(Cp437Ascii(0x01), '?');
  for (int b = 0; b < 256; ++b) {
    const char c = Cp437Ascii(static_cast<uint8_t>(b));
    EXPECT_TRUE(c >= 0x20 && c < 0x7F) << b;
    if (b >= 0x20 && b < 0x7F) {
      EXPECT_EQ(c, b);
    }
  }
}

}  // namespace
}  // namespace welkor
