#include "run/node_tally.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "files/testing/memory_file_system.h"

namespace welkor {
namespace {

// Position p refers to entry p - 1 at first. The address index stays empty, so TallySender would
// not find these senders: the list serves sorting only.
NodeTallyList TallyOf(const std::vector<int64_t>& bytes) {
  NodeTallyList tally;
  for (int64_t b : bytes) {
    tally.order[++tally.nodeCount] = static_cast<uint16_t>(tally.entries.size());
    tally.entries.push_back({NodeAddress{1, 1, static_cast<uint16_t>(tally.entries.size()), 0}, "", 1, b});
  }
  return tally;
}

std::vector<int64_t> SortedBytes(NodeTallyList& tally) {
  // Needs at least one entry, as the sort reads its pivot at once.
  SortNodeTally(tally, 1, tally.nodeCount);
  std::vector<int64_t> out;
  for (int p = 1; p <= tally.nodeCount; ++p) out.push_back(TallyAt(tally, p).bytes);
  return out;
}

TEST(NodeTally, SortsLargestFirstWithSignedComparison) {
  NodeTallyList tally = TallyOf({5, -3, 2147483647, 0, 5, -2147483647 - 1, 17, 2147483648, 4294967296});
  EXPECT_EQ(SortedBytes(tally),
            (std::vector<int64_t>{4294967296, 2147483648, 2147483647, 17, 5, 5, 0, -3, -2147483647 - 1}));
}

TEST(NodeTally, SortOrdersAnyInputAndMovesOnlyReferences) {
  std::mt19937 random(7);
  for (int n : {1, 2, 3, 10, 1000}) {
    std::vector<int64_t> bytes(static_cast<std::size_t>(n));
    // At most 99 different values can occur (0 to 49, and 1 to 49 times 2^32), so 1000 entries are
    // bound to hold ties.
    for (auto& b : bytes) b = static_cast<int64_t>(random() % 50) << (random() % 2 * 32);  // many ties
    NodeTallyList tally = TallyOf(bytes);
    std::vector<int64_t> sorted = SortedBytes(tally);
    std::vector<int64_t> expected = bytes;
    std::sort(expected.begin(), expected.end(), std::greater<>());
    EXPECT_EQ(sorted, expected) << n;
    for (std::size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(tally.entries[i].bytes, bytes[i]);
  }
}

TEST(NodeTally, TieOrderIsTheExchangeSortsOwn) {
  // Three equal entries: the pivot is the middle one; the exchanges swap the
  // outer two, so the entries come out as 3, 2, 1.
  NodeTallyList tally = TallyOf({9, 9, 9});
  SortNodeTally(tally, 1, 3);
  // References count entries from 0, so 2, 1, 0 stands for third, second, first.
  EXPECT_EQ(tally.order[1], 2);
  EXPECT_EQ(tally.order[2], 1);
  EXPECT_EQ(tally.order[3], 0);
}

TEST(NodeTally, CountsPerSenderInSixtyFourBitsAndStopsAt1000Entries) {
  testing::MemoryFileSystem files;
  NameCache names(files);
  // No Allfix directory: every name is "Unknown".
  AllfixLookups lookups(names, "/nonexistent-welkor-dir\\", FormatGeneration::Pre500);
  NodeTallyList tally;
  for (int i = 0; i < 3; ++i) TallySender(tally, {2, 240, 1, 0}, 100);
  TallySender(tally, {2, 240, 1, 1}, 5);
  ASSERT_EQ(tally.nodeCount, 2);
  EXPECT_EQ(TallyAt(tally, 1).files, 3);
  EXPECT_EQ(TallyAt(tally, 1).bytes, 300);
  EXPECT_TRUE(NameSenders(tally, lookups));
  EXPECT_EQ(TallyAt(tally, 1).sysopName, "Unknown");
  EXPECT_EQ(TallyAt(tally, 2).files, 1);

  EXPECT_EQ(LeftOutSenders(tally), 0);
  // 1,100 more senders, each of them sending twice, some more often: 998
  // get an entry, 102 are left out and counted once each.
  for (int round = 0; round < 2; ++round) {
    for (uint16_t node = 0; node < 1100; ++node) {
      for (int i = 0; i < (node % 7 == 0 ? 600 : 1); ++i) TallySender(tally, {3, 3, node, 0}, 1);
    }
  }
  EXPECT_EQ(tally.nodeCount, 1000);
  EXPECT_EQ(tally.entries.size(), 1000u);
  EXPECT_EQ(LeftOutSenders(tally), 102);
  EXPECT_EQ(LeftOutSenders(tally), 102);
  // Existing senders still count, past 32 bits.
  for (int i = 0; i < 3; ++i) TallySender(tally, {2, 240, 1, 0}, 2147483647);
  EXPECT_EQ(TallyAt(tally, 1).bytes, 300 + 3 * int64_t{2147483647});
  EXPECT_EQ(TallyAt(tally, 1).files, 6);
}

// The senders left out are counted exactly up to the most the tally
// keeps, each once however often and in whatever order they come; past
// that the tally only tells that there were more.
TEST(NodeTally, CountsTheSendersLeftOutUpToItsMost) {
  for (const std::size_t most : {std::size_t{5000}, std::size_t{20000}}) {
    NodeTallyList tally;
    tally.mostLeftOut = most;
    for (uint16_t node = 0; node < 1000; ++node) TallySender(tally, {1, 1, node, 0}, 1);
    // 12,000 senders beyond the entries, in three rounds of different
    // orders (the second one sends only every third of them).
    for (int round = 0; round < 3; ++round) {
      for (uint32_t i = 0; i < 12000; ++i) {
        const uint32_t sender = (i * (2 * round + 7)) % 12000;
        TallySender(tally, {2, static_cast<uint16_t>(sender >> 8), static_cast<uint16_t>(sender & 0xFF), 0}, 1);
      }
    }
    EXPECT_EQ(tally.nodeCount, 1000);
    EXPECT_EQ(LeftOutSenders(tally), static_cast<int64_t>(std::min<std::size_t>(most, 12000))) << most;
    EXPECT_EQ(tally.leftOutBeyond, most < 12000) << most;
    EXPECT_LE(tally.leftOut.size(), most);
  }
}

}  // namespace
}  // namespace welkor
