/*
 * Draws every choice from the caller's generator, so a failing case can be replayed from its seed
 * in the same build. The parts are made in order of dependence: group numbers first, then the
 * areas that use them, then the senders, and last the statistics, which refer to areas and senders
 * already made. The writer options are drawn along with the data, because text lengths and record
 * counts depend on the generation.
 */
#include "allfix/testing/random_data.h"

#include <algorithm>
#include <string>
#include <vector>

#include "allfix/layout.h"

namespace welkor::testing {
namespace {

// Zero is handled apart because a remainder by zero is undefined; nothing is drawn then.
std::size_t Below(std::mt19937& random, std::size_t n) { return n == 0 ? 0 : random() % n; }

// A count of records: small, or one that makes the file's size fit both
// generations' records (a multiple of `bothEvery`).
std::size_t RecordCount(std::mt19937& random, std::size_t most, std::size_t bothEvery) {
  // With most 100 and bothEvery 42 this gives 42 or 84. The inner maximum keeps one multiple
  // possible even when bothEvery is above most, and the count then exceeds most.
  if (random() % 2 == 0) return bothEvery * (1 + Below(random, std::max<std::size_t>(1, most / bothEvery)));
  return 1 + Below(random, most);
}

// A text of `shortest` to `longest` bytes: mostly letters, now and then any
// byte but NUL.
std::string Text(std::mt19937& random, std::size_t shortest, std::size_t longest) {
  // Both bounds are inclusive. The longest must not be below the shortest, or the unsigned
  // difference wraps round.
  const std::size_t length = shortest + Below(random, longest - shortest + 1);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    text += random() % 8 == 0 ? static_cast<char>(1 + Below(random, 255))
                              : static_cast<char>('A' + Below(random, 26) + (random() % 2 == 0 ? 32 : 0));
  }
  return text;
}

}  // namespace

RandomDirectory RandomSoundDirectory(std::mt19937& random, FormatGeneration generation) {
  const bool v500 = generation == FormatGeneration::V500;
  RandomDirectory directory;
  AllfixData& data = directory.data;
  directory.options.generation = generation;
  // A third each: zero bytes, the writer's default filler, and a random byte.
  directory.options.filler = random() % 3 == 0 ? 0x00 : random() % 2 == 0 ? 0xB1 : static_cast<uint8_t>(random());

  // Groups: distinct numbers; the areas use some of them.
  std::vector<uint8_t> numbers(256);
  for (std::size_t i = 0; i < numbers.size(); ++i) numbers[i] = static_cast<uint8_t>(i);
  // After the shuffle the first groupCount entries are the listed groups, distinct without any
  // check for duplicates.
  std::shuffle(numbers.begin(), numbers.end(), random);
  // 42 records of 71 bytes and 71 records of 42 bytes both make 2982 bytes, hence the multiple for
  // each generation.
  const std::size_t groupCount = std::min<std::size_t>(RecordCount(random, 100, v500 ? 42 : 71), 256);
  const std::size_t nameCapacity = GroupIndexLayoutOf(generation).groupName.capacity;
  for (std::size_t i = 0; i < groupCount; ++i) data.groups.push_back({numbers[i], Text(random, 0, nameCapacity)});

  const std::size_t tagCapacity = AreaIndexLayoutOf(generation).areaName.capacity;
  const std::size_t areaCount = RecordCount(random, 60, v500 ? 4 : 11);
  for (std::size_t i = 0; i < areaCount; ++i) {
    // Areas draw on the first five listed groups at most, so several areas tend to share a group.
    data.areas.push_back({Text(random, 1, tagCapacity), numbers[Below(random, std::min<std::size_t>(groupCount, 5))]});
  }
  // Taken from an area rather than from the group list, since a listed group may have no areas.
  directory.group = data.areas[Below(random, areaCount)].group;

  std::vector<NodeAddress> senders(1 + Below(random, 40));
  for (NodeAddress& sender : senders) {
    // The zone is at least 1, so no sender equals an unused AKA of 0:0/0.0.
    sender = {static_cast<uint16_t>(1 + Below(random, 7)), static_cast<uint16_t>(Below(random, 65536)),
              static_cast<uint16_t>(Below(random, 65536)), static_cast<uint16_t>(random() % 4 == 0 ? Below(random, 9) : 0)};
    data.nodes.push_back({sender, Text(random, 1, 36)});
  }
  data.setupSysopName = Text(random, 1, 36);
  data.akas[0] = senders[0];

  // One directory in ten has no statistics at all, to cover the empty file.
  const std::size_t statCount = random() % 10 == 0 ? 0 : RecordCount(random, 80, v500 ? 12 : 19);
  for (std::size_t i = 0; i < statCount; ++i) {
    std::string area = data.areas[Below(random, areaCount)].tag;
    // A third of the entries spell their area in lower case, so an entry's area may differ in case
    // from the tag in the area list.
    if (random() % 3 == 0) std::transform(area.begin(), area.end(), area.begin(), [](char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      });
    const int day = 1 + static_cast<int>(Below(random, 40));  // 1997-01-25 to 1997-03-05
    // Day 7 is 31 January, day 8 is 1 February, day 35 is 28 February and day 36 is 1 March.
    const int month = day <= 7 ? 1 : day <= 35 ? 2 : 3;
    const int dayOfMonth = day <= 7 ? 24 + day : day <= 35 ? day - 7 : day - 35;
    data.stats.push_back({area,
                          PackDosDateTime(1997, month, dayOfMonth, static_cast<int>(Below(random, 24)),
                                          static_cast<int>(Below(random, 60)), static_cast<int>(Below(random, 60))),
                          Text(random, 1, 12), static_cast<int32_t>(Below(random, 1u << 31)),
                          senders[Below(random, senders.size())]});
  }
  return directory;
}

}  // namespace welkor::testing
