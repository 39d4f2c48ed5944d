#include "screen/write_at.h"

#include <gtest/gtest.h>

#include <string>

namespace welkor {
namespace {

TEST(WriteAt, CentredColumnPutsAnOddBlankOnTheLeft) {
  struct Case {
    std::size_t length;
    int column;
  };
  const Case cases[] = {{43, 20}, {44, 19}, {1, 41}, {0, 41}, {79, 2}, {80, 1}, {81, 1}, {255, 1}};
  for (const Case& c : cases) {
    const std::string text(c.length, 'x');
    const int column = ScreenCentredColumn(text);
    EXPECT_EQ(column, c.column) << c.length;
    if (c.length <= kScreenColumns) {  // the blanks either side differ by at most one, the left one more
      const int left = column - 1;
      const int right = kScreenColumns - left - static_cast<int>(c.length);
      EXPECT_TRUE(left == right || left == right + 1) << c.length;
    }
  }
}

}  // namespace
}  // namespace welkor
