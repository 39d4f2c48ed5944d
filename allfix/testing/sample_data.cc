/*
 * Joins fixed tables of groups, areas, nodes and AKAs with 300 statistics entries from a generator
 * of constant seed, so one build gives the same sample for the same day and generation. The
 * entries pick their tags from the finished area list, so all areas must be in place before the
 * loop. Data and writer options are made separately and need the same generation, since the long
 * tags are added for V500 only.
 */
#include "allfix/testing/sample_data.h"

#include <ctime>
#include <random>
#include <string>

namespace welkor::testing {
namespace {

// Calendar arithmetic through the C library: `daysBack` days before `date`.
std::tm DayBefore(CalendarDate date, int daysBack) {
  std::tm day{};
  day.tm_year = date.year - 1900;
  day.tm_mon = date.month - 1;
  // This may be zero or negative; mktime carries it into earlier months. Ten days before 5 March
  // 1997 is day -5 of March, which becomes 23 February.
  day.tm_mday = date.day - daysBack;
  // Noon keeps a daylight saving shift of an hour from moving the date.
  day.tm_hour = 12;
  std::mktime(&day);
  return day;
}

}  // namespace

AllfixData SampleData(CalendarDate today, FormatGeneration generation) {
  AllfixData data;
  data.groups = {{1, "Nodelists and Fidonet infos"}, {2, "Pictures and Sounds"}, {3, "Programs"},
                 {7, "Sysop only"}};
  data.areas = {
      {"NODELIST", 1}, {"nodediff", 1}, {"Fidonews", 1},  {"PointLst", 1}, {"SNOOPY", 1},
      {"infos", 1},    {"PICS", 2},     {"gifs", 2},      {"Mods", 2},     {"Sounds", 2},
      {"UTIL", 3},     {"Dosutil", 3},  {"os2util", 3},   {"WINUTIL", 3},  {"Games", 3},
      {"ALLFIX", 7},   {"sysop", 7},    {"BBS-ADS", 1},   {"AmigaPics", 2}, {"Editors", 3},
  };
  // Two more areas also change the remainder taken in the loop, so the same draws pick other areas
  // than in the older generation.
  if (generation == FormatGeneration::V500) {
    data.areas.push_back({"Fidonet-Technical-Standards", 1});
    data.areas.push_back({"Very-Long-Area-Tag-Of-Forty-Characters-", 1});
  }
  // 2:2401/1 and 39:100/1 are the AKAs set below; 2:2401/103.1 and 2:2490/1051.7 have neither a
  // node entry nor an AKA.
  const NodeAddress senders[] = {
      {2, 2401, 100, 0}, {2, 2401, 103, 0}, {2, 2401, 103, 1}, {2, 240, 0, 0},   {1, 106, 2000, 0},
      {2, 2432, 300, 0}, {2, 2437, 11, 0},  {2, 2448, 4004, 0}, {2, 2401, 1, 0}, {2, 2490, 1051, 7},
      {2, 246, 0, 0},    {39, 100, 1, 0},
  };
  data.nodes = {
      {{2, 2401, 100, 0}, "Karl Gruber"},    {{2, 2401, 103, 0}, "Monika Weiss"},
      {{2, 240, 0, 0}, "Hans Peter Lang"},   {{1, 106, 2000, 0}, "Jack O'Neill"},
      {{2, 2432, 300, 0}, "Udo Brenner"},    {{2, 2437, 11, 0}, "Sabine Koch"},
      {{2, 2448, 4004, 0}, "Unknown"},       {{2, 246, 0, 0}, "Rolf M\x81ller"},
  };
  data.setupSysopName = "Ingo Sysop";
  data.akas[0] = {2, 2401, 1, 0};
  data.akas[1] = {39, 100, 1, 0};

  // The fixed seed makes the sample repeatable; adding or reordering draws in the loop changes the
  // entries that follow.
  std::mt19937 random(1997);
  const char* extensions[] = {".ZIP", ".LZH", ".ARJ", ".GIF", ".TXT"};
  for (int i = 0; i < 300; ++i) {
    // 0 to 44 days back, so the given day itself can occur.
    const std::tm day = DayBefore(today, static_cast<int>(random() % 45));
    StatEntry entry;
    entry.area = data.areas[random() % data.areas.size()].tag;
    entry.received = PackDosDateTime(day.tm_year + 1900, day.tm_mon + 1, day.tm_mday,
                                     static_cast<int>(random() % 24), static_cast<int>(random() % 60));
    // Numbers 1000 to 1299 keep the names distinct and at 12 characters with the extension.
    entry.fileName = "FILE" + std::to_string(1000 + i) + extensions[random() % 5];
    entry.size = static_cast<int32_t>(random() % 2000000);
    entry.sender = senders[random() % std::size(senders)];
    data.stats.push_back(entry);
  }
  return data;
}

WriterOptions SampleWriterOptions(FormatGeneration generation) {
  WriterOptions options;
  options.generation = generation;
  options.File(AllfixFile::StatIndex).diskName = "statfile.idx";
  options.File(AllfixFile::StatData).diskName = "StatFile.Fix";
  options.File(AllfixFile::AreaIndex).diskName = "fareas.idx";
  return options;
}

}  // namespace welkor::testing
