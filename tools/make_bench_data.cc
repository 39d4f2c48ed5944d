// Writes a large Allfix directory for the benchmark: most entries lie in the
// areas of group 1 and in the last 60 days, so a `-G1 -D60 -N` run keeps them.
//
//   make_bench_data DIRECTORY pre500|v500 ENTRIES AREAS SENDERS
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>
#include <string>

#include "allfix/testing/allfix_writer.h"
#include "host/process.h"

int main(int argc, char** argv) {
  using namespace welkor;
  using namespace welkor::testing;
  if (argc != 6) {
    std::fprintf(stderr, "usage: make_bench_data DIRECTORY pre500|v500 ENTRIES AREAS SENDERS\n");
    return 2;
  }
  const FormatGeneration generation =
      std::strcmp(argv[2], "v500") == 0 ? FormatGeneration::V500 : FormatGeneration::Pre500;
  const long entries = std::atol(argv[3]);
  const long areas = std::atol(argv[4]);
  const long senders = std::atol(argv[5]);
  if (entries < 1 || areas < 1 || senders < 1 || senders > 65535) return 2;

  AllfixData data;
  data.groups = {{1, "Benchmark"}, {2, "Others"}};
  for (long a = 0; a < areas; ++a) {
    data.areas.push_back({"AREA" + std::to_string(a), static_cast<uint8_t>(a % 10 == 9 ? 2 : 1)});
  }
  for (long s = 0; s < senders; s += 2) {
    data.nodes.push_back({{2, 2400, static_cast<uint16_t>(s), 0}, "Sysop " + std::to_string(s)});
  }
  data.setupSysopName = "Benchmark Sysop";
  data.akas[0] = {2, 2400, 1, 0};

  const CalendarDate today = HostToday();
  std::mt19937 random(42);
  data.stats.reserve(static_cast<std::size_t>(entries));
  for (long i = 0; i < entries; ++i) {
    std::tm day{};
    day.tm_year = today.year - 1900;
    day.tm_mon = today.month - 1;
    day.tm_mday = today.day - static_cast<int>(random() % 70);
    day.tm_hour = 12;
    std::mktime(&day);
    StatEntry entry;
    entry.area = data.areas[random() % data.areas.size()].tag;
    entry.received = PackDosDateTime(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    entry.fileName = "F" + std::to_string(i) + ".ZIP";
    entry.size = static_cast<int32_t>(random() % 5000000);
    entry.sender = {2, 2400, static_cast<uint16_t>(random() % senders), 0};
    data.stats.push_back(entry);
  }
  WriterOptions options;
  options.generation = generation;
  std::error_code error;
  std::filesystem::create_directories(argv[1], error);
  return WriteAllfixDirectory(argv[1], data, options) ? 0 : 1;
}
