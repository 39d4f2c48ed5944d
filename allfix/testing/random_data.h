#pragma once
// Sound Allfix directories made at random, for property tests: every file of
// whole records, every text within its field, groups that GRPFILE.IDX lists
// for every area, every sender named in NODEFILE.FIX, a SETUP.FIX. Record
// counts are often chosen so that a file's size is a whole number of records
// in both generations (FAREAS.IDX 176 bytes, GRPFILE.IDX 2982, STATFILE.FIX
// 912), and texts hold any byte, control characters and blanks included.

#include <random>

#include "allfix/generation.h"
#include "allfix/testing/allfix_writer.h"

namespace welkor::testing {

struct RandomDirectory {
  AllfixData data;
  WriterOptions options;
  uint8_t group = 0;  // a group that has areas
};

// Statistics entries are dated in the 40 days up to 5 March 1997.
RandomDirectory RandomSoundDirectory(std::mt19937& random, FormatGeneration generation);

}  // namespace welkor::testing
