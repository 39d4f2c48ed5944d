#pragma once
// Does an Allfix directory hold the files of the other generation?
//
// Nothing in Allfix's files names their generation, but three of them have
// records of a different size in each: FAREAS.IDX (16 or 44 bytes),
// GRPFILE.IDX (42 or 71) and STATFILE.FIX (48 or 76).
//
// A file whose size is a whole number of the other generation's records and
// not of this one's belongs to the other generation, unless read with the
// other layout its texts run past their fields (then it is damaged).
//
// A size that fits both (a multiple of 176, 2982 or 912 bytes) is decided by
// a sample of records from the file's start, and for STATFILE.FIX also by
// the first positions in STATFILE.IDX: the file belongs to the other
// generation only when read with this generation's layout its texts run past
// their fields (or the positions miss this generation's record boundaries),
// while read with the other layout every sampled record looks sound.
//
// A sound file of this generation is therefore never taken for the other
// one. A file that fits neither size, is missing or is empty is not judged.
// The check reads each file's size and a few kilobytes from its start.
//
// The evidence is conclusive when at least two of the three files belong to
// the other generation, each with every sampled record sound in the other
// layout (and, for STATFILE.FIX, every sampled position on its records'
// boundaries), while none of them reads as a sound file of this generation
// only. A directory that holds the other generation's files whole shows
// that; a damaged one of this generation hardly ever does, a sound one never.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "allfix/generation.h"
#include "allfix/read_failure.h"
#include "files/name_cache.h"

namespace welkor {

struct GenerationMismatch {
  enum class Evidence {
    RecordSize,  // the size fits only the other generation's records
    Contents,    // the size fits both; the sampled records fit only the other's
  };
  std::string_view file;  // "FAREAS.IDX", "GRPFILE.IDX" or "STATFILE.FIX"
  Evidence evidence = Evidence::RecordSize;
  std::size_t recordBytes = 0;       // in `generation`
  std::size_t otherRecordBytes = 0;  // in the other generation
};

struct GenerationEvidence {
  std::vector<GenerationMismatch> mismatches;  // in the order FAREAS.IDX, GRPFILE.IDX, STATFILE.FIX
  bool conclusive = false;                     // the directory is of the other generation
  // The directory's host path as messages name it, spelt as the lookup of
  // the first mismatching file found it.
  std::string shownDirectory{};
};

// The files of the directory `allfixPath` (a DOS path ending with "\") that
// belong to the other generation than `generation`, and whether that is
// conclusive. A file that cannot be read is not judged; when that is for
// another reason than absence (an I/O error, too many open files), the
// check gives the first such failure (read_failure.h) instead.
FileResult<GenerationEvidence> CheckGeneration(NameCache& names, std::string_view allfixPath,
                                               FormatGeneration generation);

}  // namespace welkor
