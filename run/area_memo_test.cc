#include "run/area_memo.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace welkor {
namespace {

// A kept answer is the answer for exactly that spelling: tags that differ
// in one byte anywhere, in length only or beyond what a slot holds are
// asked on their own, whether the bytes after a tag may be read or not,
// and many more spellings than slots only cost questions asked again.
TEST(AreaMemo, KeepsTheAnswerOfEachSpellingAndNoOther) {
  std::mt19937 random(21);
  std::vector<std::string> tags = {""};
  for (std::size_t length = 1; length <= 30; ++length) {
    std::string tag;
    for (std::size_t i = 0; i < length; ++i) tag += static_cast<char>('A' + random() % 26);
    tags.push_back(tag);
    for (const std::size_t at : {std::size_t{0}, length / 2, length - 1}) {
      std::string changed = tag;
      changed[at] = static_cast<char>(changed[at] ^ 0x20);
      tags.push_back(changed);
    }
    tags.push_back(tag + '\0');  // the same bytes and a zero: another length
  }
  for (int i = 0; i < 40000; ++i) tags.push_back("AREA" + std::to_string(i));  // more than the slots
  // The answer: listed for every third spelling, by its bytes.
  const auto listed = [](std::string_view tag) { return std::hash<std::string_view>{}(tag) % 3 == 0; };

  for (const auto& [tight, slotBits] : {std::pair{true, AreaMemo::kSlotBits}, std::pair{false, AreaMemo::kSlotBits},
                                        std::pair{false, std::size_t{17}}}) {
    AreaMemo memo(slotBits);
    std::set<std::string> asked;
    for (int round = 0; round < 3; ++round) {
      for (const std::string& tag : tags) {
        // The tag in a record with other bytes after it, or at the end of
        // what may be read.
        const std::string record = tag + (tight ? "" : "\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f\x7f");
        const std::string_view view(record.data(), tag.size());
        bool wasAsked = false;
        const bool answer = MemoAreaAnswer(memo, view, record.size(), [&](std::string_view t) {
          EXPECT_EQ(t, view);
          wasAsked = true;
          return listed(t);
        });
        ASSERT_EQ(answer, listed(tag)) << tight << " \"" << tag << "\"";
        const bool firstTime = round == 0 && asked.insert(tag).second;
        if (firstTime || tag.size() > AreaMemo::kLongest) {
          EXPECT_TRUE(wasAsked) << tag;
        }
      }
    }
    // The few spellings asked last are kept: asked again, they cost no question.
    for (std::size_t i = tags.size() - 5; i < tags.size(); ++i) {
      bool wasAsked = false;
      MemoAreaAnswer(memo, tags[i], tags[i].size(), [&](std::string_view) { return wasAsked = true; });
      EXPECT_FALSE(wasAsked) << tags[i];
    }
  }
}

}  // namespace
}  // namespace welkor
