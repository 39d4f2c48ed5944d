/*
 * Writes to a fresh console and compares the resulting text exactly: a blank screen, the trimming
 * of rows, both glyph forms and the largest possible size.
 */
#include "pc/screen_text.h"

#include <gtest/gtest.h>

namespace welkor {
namespace {

TEST(ScreenText, ABlankScreenIsNoText) {
  Console console;
  EXPECT_EQ(ScreenText(console), "");
  EXPECT_EQ(LastNonBlankRow(console), 0);
}

TEST(ScreenText, RowsUpToTheLastNonBlankWithoutTrailingBlanks) {
  Console console;
  GotoXY(console, 3, 2);
  TextBackground(console, 1);  // colours do not matter in text
  ConsoleWrite(console, "Done.   ");
  GotoXY(console, 1, 4);
  ConsoleWrite(console, std::string("a\0b", 3));  // 00h is a blank
  GotoXY(console, 1, 6);
  ConsoleWrite(console, std::string(5, '\0'));  // a row of 00h is blank
  // Rows 1 and 3 are blank but lie above row 4, so each gives a bare LF; row 6 lies below it and
  // is left out.
  EXPECT_EQ(ScreenText(console), "\n  Done.\n\na b\n");
  EXPECT_EQ(LastNonBlankRow(console), 4);
}

TEST(ScreenText, GlyphsAsUtf8OrAsciiAndNoControlCharacters) {
  Console console;
  GotoXY(console, 1, 2);
  ConsoleWrite(console, "\xC9\xCD\xBB \x1B\x0C\x7F F\x81r");
  GotoXY(console, 1, 25);
  ConsoleWrite(console, std::string(79, 'x'));
  ConsoleWrite(console, "\xDB");  // the last cell: the window scrolls up
  const std::string text = ScreenText(console);
  // The scroll moved the box characters from row 2 to row 1, so they are the first line.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), "╔═╗ ←♀⌂ Für\n");
  // The full block takes three bytes in UTF-8, so the last line has 79 + 3 + 1 = 83 bytes, two
  // more than in ASCII.
  EXPECT_EQ(text.substr(text.size() - 81 - 2), std::string(79, 'x') + "█\n");
  const std::string ascii = ScreenText(console, false);
  EXPECT_EQ(ascii.substr(0, ascii.find('\n') + 1), "+=+ <?? Fur\n");
  EXPECT_EQ(ascii.substr(ascii.size() - 81), std::string(79, 'x') + "#\n");
  for (const std::string& t : {text, ascii}) {
    for (const char c : t) {
      EXPECT_FALSE(static_cast<uint8_t>(c) < 0x20 && c != '\n') << int(c);
    }
  }
  for (const char c : ascii) EXPECT_LT(static_cast<uint8_t>(c), 0x80);
}

TEST(ScreenText, AFullScreenOfWideGlyphsFits) {
  Console console;
  // Characters sit at the even offsets, hence the step of 2.
  for (auto i = 0u; i < console.buffer.size(); i += 2) console.buffer[i] = 0xC9;
  char out[kScreenTextMaxBytes];
  EXPECT_EQ(FormatScreenText(console, out), kScreenTextMaxBytes);
}

}  // namespace
}  // namespace welkor
