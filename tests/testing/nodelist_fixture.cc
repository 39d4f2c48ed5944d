/*
 * Builds the records of an Allfix directory and the options for writing them out. The index
 * positions are computed from the fixture's own statistics entries, so an entry added there gets
 * its position without a change to the options.
 */
#include "tests/testing/nodelist_fixture.h"

namespace welkor::testing {

AllfixData NodelistFixture() {
  AllfixData data;
  data.groups = {{1, "Other"}, {5, "Nodelists"}, {5, "A later name of group 5"}};
  // Names differ in case from those in the statistics below ("nodediff" and "NODEDIFF"), and
  // DupArea stands under groups 1 and 5 in two spellings.
  data.areas = {{"NODELIST", 5}, {"nodediff", 5}, {"PICS", 1}, {"DupArea", 1}, {"DUPAREA", 5}};
  // Seen from 5 March 1997, 26 February is seven days back (5 + 28 - 26) and 25 February is eight,
  // so these two lie on either side of a seven-day limit.
  data.stats = {
      {"NODELIST", PackDosDateTime(1997, 3, 5, 10, 0), "NODELIST.065", 123456, {2, 2401, 100, 0}},
      {"NODEDIFF", PackDosDateTime(1997, 2, 26), "NODEDIFF.A58", 2048, {2, 2401, 100, 0}},
      {"NodeList", PackDosDateTime(1997, 2, 25), "NODELIST.056", 999, {2, 2401, 100, 0}},
      {"PICS", PackDosDateTime(1997, 3, 4), "CAT.GIF", 5000, {2, 2401, 1, 0}},
      {"nodediff", PackDosDateTime(1997, 3, 6), "NODEDIFF.A65", 1000, {2, 2401, 1, 0}},
      {"UNLISTED", PackDosDateTime(1997, 3, 5), "LOST.ZIP", 77, {2, 2401, 100, 0}},
      {"NODELIST", PackDosDateTime(2003, 1, 15), "FUTURE.ZIP", 1, {2, 2401, 100, 1}},
      {"dupArea", PackDosDateTime(1997, 3, 1), "DUP.ZIP", 70000, {65535, 65535, 65535, 65535}},
  };
  data.nodes = {{{2, 2401, 100, 0}, "Karl Gruber"}};
  data.setupSysopName = "Ingo Sysop";
  data.akas[0] = {2, 2401, 1, 0};
  return data;
}

WriterOptions NodelistFixtureOptions(FormatGeneration generation) {
  WriterOptions options;
  options.generation = generation;
  std::vector<int32_t> positions;
  // Eight entries give the positions of records 0 to 7; the two added below make ten. The
  // positions depend on the generation, so it must be the one set in the options.
  for (std::size_t i = 0; i < NodelistFixture().stats.size(); ++i) {
    positions.push_back(StatRecordPosition(i, generation));
  }
  positions.push_back(1000000);  // past the end of STATFILE.FIX: skipped
  positions.push_back(-1);       // before its start: skipped
  options.indexPositions = positions;
  // Names on disk in any case: the upper-cased -A path still finds them.
  options.File(AllfixFile::StatIndex).diskName = "statfile.idx";
  options.File(AllfixFile::AreaIndex).diskName = "FAreas.Idx";
  return options;
}

}  // namespace welkor::testing
