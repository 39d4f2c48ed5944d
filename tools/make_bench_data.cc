// Writes a large Allfix directory for the benchmark: a hub's statistics.
// Every tenth area belongs to group 2, the others to group 1; half the
// senders are known to NODEFILE.FIX; the entries are dated over the last
// `days` days. With "shuffled", STATFILE.IDX lists the records in a random
// order, so every record is read at a scattered position of STATFILE.FIX.
//
//   make_bench_data DIRECTORY pre500|v500 ENTRIES AREAS SENDERS DAYS [shuffled]
#include <algorithm>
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
  if (argc != 7 && !(argc == 8 && std::strcmp(argv[7], "shuffled") == 0)) {
    std::fprintf(stderr, "usage: make_bench_data DIRECTORY pre500|v500 ENTRIES AREAS SENDERS DAYS [shuffled]\n");
    return 2;
  }
  const FormatGeneration generation =
      std::strcmp(argv[2], "v500") == 0 ? FormatGeneration::V500 : FormatGeneration::Pre500;
  const long entries = std::atol(argv[3]);
  const long areas = std::atol(argv[4]);
  const long senders = std::atol(argv[5]);
  const long days = std::atol(argv[6]);
  const bool shuffled = argc == 8;
  if (entries < 1 || areas < 1 || senders < 1 || senders > 65535 || days < 1) return 2;

  AllfixData data;
  data.groups = {{2, "Others"}, {1, "Benchmark"}};
  for (long a = 0; a < areas; ++a) {
    data.areas.push_back({"AREA" + std::to_string(a), static_cast<uint8_t>(a % 10 == 9 ? 2 : 1)});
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
    data.stats.push_back(entry);
  }
  WriterOptions options;
  options.generation = generation;
  if (shuffled) {
    std::vector<int32_t> positions(static_cast<std::size_t>(entries));
    for (std::size_t i = 0; i < positions.size(); ++i) positions[i] = StatRecordPosition(i, generation);
    std::shuffle(positions.begin(), positions.end(), random);
    options.indexPositions = std::move(positions);
  }
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  return WriteAllfixDirectory(argv[1], data, options) ? 0 : 1;
}
