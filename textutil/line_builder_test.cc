#include "textutil/line_builder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "textutil/strings.h"
#include "textutil/testing/pad_left.h"

namespace welkor {
namespace {

using testing::PadLeft;

// The builder is the allocation-free twin of PadRight, PadLeft and ZeroPad:
// it must give the same text for every width, including the widths beyond
// 255 where the fill pushes the digits out.
TEST(LineBuilder, PadsExactlyAsTheStringOperations) {
  const int widths[] = {INT16_MIN, -3, 0, 1, 2, 4, 5, 10, 11, 12, 24, 254, 255, 256, 260, 300, INT16_MAX};
  const int32_t values[] = {0,        5,         -5,         9,          10,        99,         100,
                            1234,     -1,        999999999,  1000000000, 2147483647, INT32_MIN, -999999999};
  // Every way a text is copied: up to 3, 4 to 7, 8, and more bytes.
  const std::string texts[] = {"",         " ",         "ab",        "abc",      "abcd",
                               "abcdefg",  "abcdefgh",  "abcdefghi", "AREA.WITH.A.LONG.TAG.OF.40.CHARACTERS.XX",
                               std::string(300, 'x')};
  for (const int width : widths) {
    // The widths listed stay within 16 bits, so the cast keeps each value and both sides get the
    // same width.
    const auto w = static_cast<int16_t>(width);
    for (const int32_t value : values) {
      LineBuilder left, zero;
      left.AppendPadLeft(value, width);
      zero.AppendZeroPad(value, width);
      EXPECT_EQ(left.View(), PadLeft(value, w)) << value << " " << width;
      EXPECT_EQ(zero.View(), ZeroPad(value, w)) << value << " " << width;
    }
    // These lie outside 32 bits, the first two by just one. ZeroPad takes an int32_t, so only
    // PadLeft can serve as the reference here.
    for (const int64_t value : {int64_t{2147483648}, int64_t{-2147483649}, int64_t{2199023255552}, INT64_MAX,
                                INT64_MIN}) {
      LineBuilder left;
      left.AppendPadLeft(value, width);
      EXPECT_EQ(left.View(), PadLeft(value, w)) << value << " " << width;
    }
    for (const std::string& text : texts) {
      LineBuilder right;
      right.AppendPadRight(text, width);
      EXPECT_EQ(right.View(), PadRight(text, w)) << text.size() << " " << width;
    }
  }
}

TEST(LineBuilder, DecimalTextHasEveryCharacter) {
  std::vector<int64_t> values = {0, INT64_MIN, INT64_MAX, INT64_MIN + 1};
  for (int64_t power = 1; power <= INT64_MAX / 10; power *= 10) {
    for (const int64_t near : {power - 1, power, power + 1, 10 * power - 1}) {
      values.push_back(near);
      values.push_back(-near);
    }
  }
  for (const int64_t value : values) {
    EXPECT_EQ(DecimalLength(value), std::to_string(value).size()) << value;
    // And the digits written: an odd or even count of them, a sign or none.
    char digits[20];
    WriteDecimal(value, DecimalLength(value), digits);
    EXPECT_EQ(std::string(digits, DecimalLength(value)), std::to_string(value));
  }
}

TEST(LineBuilder, KeepsWhatFitsAndDropsTheRest) {
  LineBuilder line;
  line.Append('|');
  line.Append("abc");
  line.AppendZeroPad(7, 3);
  EXPECT_EQ(line.View(), "|abc007");
  line.Clear();
  // Twenty cells of 255 ask for 5100 characters, so this fills the line only while kCapacity is no
  // larger than that.
  for (int i = 0; i < 20; ++i) line.AppendPadRight("x", 255);
  EXPECT_EQ(line.View().size(), LineBuilder::kCapacity);
  line.Append('!');
  EXPECT_EQ(line.View().size(), LineBuilder::kCapacity);

  // Cells that end at, or just short of, the end of the line.
  for (std::size_t room = 0; room <= 12; ++room) {
    // Leaves exactly `room` characters free. With 3 free, "abc" is kept and the '!' is lost; with
    // 7, "abcdef!" just fits.
    const std::string start(LineBuilder::kCapacity - room, '-');
    LineBuilder right, zero;
    right.Append(start);
    right.AppendPadRight("abcdefghij", 6);
    right.Append('!');
    EXPECT_EQ(right.View(), (start + "abcdef!").substr(0, LineBuilder::kCapacity)) << room;
    zero.Append(start);
    // Width 7 puts four zeros before "-42", so a room of 5 ends the line in "0000-", between the
    // sign and the digits.
    zero.AppendZeroPad(-42, 7);
    zero.Append('!');
    EXPECT_EQ(zero.View(), (start + "0000-42!").substr(0, LineBuilder::kCapacity)) << room;
  }
}

}  // namespace
}  // namespace welkor
