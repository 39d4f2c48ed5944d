#include "run/statistics_run.h"

#include <gtest/gtest.h>

namespace welkor {
namespace {

TEST(StatisticsRun, SizeTextRoundsHalfAwayFromZero) {
  const std::pair<int32_t, const char*> cases[] = {
      {0, "0.0 KB"},          {256, "0.3 KB"},        {1536, "1.5 KB"},
      {1048575, "1024.0 KB"}, {1048576, "1.0 MB"},    {1310720, "1.3 MB"},
      {51, "0.0 KB"},         {52, "0.1 KB"},         {2147483647, "2048.0 MB"},
      {-1536, "-1.5 KB"},     {-2147483647 - 1, "-2097152.0 KB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(SizeText(bytes), text) << bytes;
}

TEST(StatisticsRun, PercentTextIsSixWideWithTwoDecimals) {
  for (PlatformTag tag : {PlatformTag::Dos, PlatformTag::Os2}) {
    for (int read = 1; read <= 10; ++read) {
      char expected[16];
      std::snprintf(expected, sizeof expected, "%6.2f", read * 10.0);
      EXPECT_EQ(PercentText(tag, read, 10), expected);
    }
    EXPECT_EQ(PercentText(tag, 1, 3), " 33.33");
    EXPECT_EQ(PercentText(tag, 2, 3), " 66.67");
    EXPECT_EQ(PercentText(tag, 1, 8), " 12.50");
    EXPECT_EQ(PercentText(tag, 1, 200000), "  0.00");
    EXPECT_EQ(PercentText(tag, 1, 1000), "  0.10");
  }
}

}  // namespace
}  // namespace welkor
