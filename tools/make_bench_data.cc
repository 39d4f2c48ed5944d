// Writes a large Allfix directory for the benchmark: a hub's statistics.
// Every tenth area belongs to group 2, the others to group 1; half the
// senders are known to NODEFILE.FIX; the entries are dated over the last
// `days` days. With "shuffled", STATFILE.IDX lists the records in a random
// order, so every record is read at a scattered position of STATFILE.FIX.
// With "odd", shuffled too, and the records are the odd ones a damaged or
// hand-made directory holds: negative sizes, months 0 to 15 and days 0 to
// 31 of this year and the last, tags of the field's whole capacity in
// either letter case, index positions before the start, past the end and
// between records, and an index ending in part of an entry.
//
//   make_bench_data DIRECTORY pre500|v500 ENTRIES AREAS SENDERS DAYS [shuffled|odd]
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "allfix/testing/allfix_writer.h"
#include "process/process.h"

int main(int argc, char** argv) {
  using namespace welkor;
  using namespace welkor::testing;
  const bool odd = argc == 8 && std::strcmp(argv[7], "odd") == 0;
  if (argc != 7 && !(argc == 8 && (std::strcmp(argv[7], "shuffled") == 0 || odd))) {
    std::fprintf(stderr, "usage: make_bench_data DIRECTORY pre500|v500 ENTRIES AREAS SENDERS DAYS [shuffled|odd]\n");
    return 2;
  }
  const FormatGeneration generation =
      std::strcmp(argv[2], "v500") == 0 ? FormatGeneration::V500 : FormatGeneration::Pre500;
  const long entries = std::atol(argv[3]);
  const long areas = std::atol(argv[4]);
  const long senders = std::atol(argv[5]);
  const long days = std::atol(argv[6]);
  const bool shuffled = argc == 8;  // "odd" is shuffled too
  if (entries < 1 || areas < 1 || senders < 1 || senders > 65535 || days < 1) return 2;

  AllfixData data;
  data.groups = {{2, "Others"}, {1, "Benchmark"}};
  const std::size_t tagCapacity = generation == FormatGeneration::V500 ? 40 : 12;
  for (long a = 0; a < areas; ++a) {
    std::string tag = "AREA" + std::to_string(a);
    if (odd && a % 3 == 0) tag.resize(tagCapacity, static_cast<char>('A' + a % 26));
    data.areas.push_back({tag, static_cast<uint8_t>(a % 10 == 9 ? 2 : 1)});
  }
  for (long s = 0; s < senders; s += 2) {
    data.nodes.push_back({{2, 2400, static_cast<uint16_t>(s), 0}, "Sysop " + std::to_string(s)});
  }
  data.setupSysopName = "Benchmark Sysop";
  data.akas[0] = {2, 2400, 1, 0};

  // The packed dates of the last `days` days, today first.
  const CalendarDate today = HostToday();
  std::vector<DosDateTime> dates;
  for (long d = 0; d < days; ++d) {
    std::tm day{};
    day.tm_year = today.year - 1900;
    day.tm_mon = today.month - 1;
    day.tm_mday = today.day - static_cast<int>(d);
    day.tm_hour = 12;
    std::mktime(&day);
    dates.push_back(PackDosDateTime(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday, 12));
  }

  std::mt19937 random(42);
  data.stats.reserve(static_cast<std::size_t>(entries));
  for (long i = 0; i < entries; ++i) {
    StatEntry entry;
    entry.area = data.areas[random() % data.areas.size()].tag;
    entry.received = dates[random() % dates.size()];
    entry.fileName = "F" + std::to_string(i) + ".ZIP";
    entry.size = static_cast<int32_t>(random() % 5000000);
    entry.sender = {2, 2400, static_cast<uint16_t>(random() % senders), 0};
    if (odd) {
      // Tags as records have them: any letter case, also longer than the
      // field.
      if (random() % 2 == 0) {
        for (char& c : entry.area) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      }
      if (random() % 50 == 0) entry.area += "-AND-MORE-THAN-THE-FIELD-HOLDS-OF-IT";
      entry.size = static_cast<int32_t>(random());  // negative half of the time
      const int year = today.year - static_cast<int>(random() % 2);
      entry.received = static_cast<DosDateTime>((year - 1980) << 25 | (random() % 16) << 21 | (random() % 32) << 16 |
                                                (random() & 0xFFFF));
      if (random() % 20 == 0) entry.sender = {static_cast<uint16_t>(random()), 65535, 65535, 65535};
    }
    data.stats.push_back(entry);
  }
  WriterOptions options;
  options.generation = generation;
  if (shuffled) {
    std::vector<int32_t> positions(static_cast<std::size_t>(entries));
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = StatRecordPosition(i, generation);
    std::shuffle(positions.begin(), positions.end(), random);
    if (odd) {
      const int32_t end = StatRecordPosition(static_cast<std::size_t>(entries), generation);
      for (int32_t& position : positions) {
        switch (random() % 40) {
          case 0: position = -static_cast<int32_t>(random() % 1000) - 1; break;
          case 1: position = end - static_cast<int32_t>(random() % 40); break;  // cut by the end
          case 2: position = end + static_cast<int32_t>(random() % 100000); break;
          case 3: position += static_cast<int32_t>(random() % 40) + 1; break;  // between records
          default: break;
        }
      }
      positions.push_back(INT32_MIN);
      positions.push_back(INT32_MAX);
      options.File(AllfixFile::StatIndex).trailing = "\x01\x02\x03";
    }
    options.indexPositions = std::move(positions);
  }
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  return WriteAllfixDirectory(argv[1], data, options) ? 0 : 1;
}
