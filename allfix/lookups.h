#pragma once
// The three questions the statistics run asks of Allfix's configuration. Each
// call opens its file afresh, reads it and closes it; a file that cannot be
// opened, or a question without an answer, gives a default. Files are opened
// for reading only and never written or locked.

#include <array>
#include <cstdint>
#include <vector>

#include "allfix/generation.h"
#include "allfix/layout.h"
#include "textutil/counted_string.h"
#include "textutil/node_address.h"

namespace welkor {

// The lookups' state for one run: where Allfix's files are, their
// generation, and the two read buffers that live for the whole run. Both are
// all zero at start and never cleared: each read overwrites them from their
// first byte, so a short read leaves the rest as it was.
struct AllfixLookups {
  CountedString allfixPath;  // ends with "\"; the file name is appended directly
  FormatGeneration generation = FormatGeneration::Pre500;
  std::array<uint8_t, kNodeRecordBytes> nodeBuffer{};
  std::vector<uint8_t> setupBuffer = std::vector<uint8_t>(kSetupImageBytes, 0);
  // Scratch space for reading GRPFILE.IDX and FAREAS.IDX in large blocks;
  // holds nothing from one call to the next.
  std::vector<uint8_t> readBuffer;
};

// The name of the first GRPFILE.IDX record of `group`, or the empty text. A
// group outside 0 to 255 matches no record.
CountedString LookupGroupName(AllfixLookups& lookups, int16_t group);

// True when some FAREAS.IDX record of `group` has an area tag that,
// upper-cased, equals `areaName` exactly (which the caller has upper-cased).
// Reads the whole file on every call.
bool AreaInGroup(AllfixLookups& lookups, int16_t group, const CountedString& areaName);

// The sysop of `address` from NODEFILE.FIX, else this system's sysop when the
// address is one of SETUP.FIX's AKAs (entries 0 to 40), else "Unknown".
// NODEFILE.FIX is compared 388 bytes at a time through the node buffer, its
// first block even when the file is empty; a name of exactly "Unknown" there
// counts as no name.
CountedString LookupSysopName(AllfixLookups& lookups, NodeAddress address);

}  // namespace welkor
