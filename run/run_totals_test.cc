/*
 * Checks SizeText against a table of byte counts, from zero through the change of unit to both
 * ends of int64_t.
 */
#include "run/run_totals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

namespace welkor {
namespace {

TEST(RunTotals, SizeTextRoundsHalfAwayFromZero) {
  // The tenths change between 51 and 52 bytes: (510 + 512) / 1024 = 0, but (520 + 512) / 1024 = 1.
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0.0 KB"},
      {256, "0.3 KB"},
      {1536, "1.5 KB"},
      {1048575, "1024.0 KB"},
      {1048576, "1.0 MB"},
      {1310720, "1.3 MB"},
      {51, "0.0 KB"},
      {52, "0.1 KB"},
      {2147483647, "2048.0 MB"},
      {-1536, "-1.5 KB"},
      {-2147483647 - 1, "-2097152.0 KB"},
      {2147483648, "2048.0 MB"},
      {2199023255552, "2097152.0 MB"},  // 2 TiB
      {INT64_MAX, "8796093022208.0 MB"},
      {INT64_MIN, "-9007199254740992.0 KB"},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(SizeText(bytes), text) << bytes;
}

}  // namespace
}  // namespace welkor
