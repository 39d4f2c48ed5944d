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
// generation, and the two read buffers that live for the whole run (all zero
// at start; a short read overwrites only their front).
struct AllfixLookups {
  CountedString allfixPath;  // ends with "\"
  FormatGeneration generation = FormatGeneration::Pre500;
  std::array<uint8_t, kNodeRecordBytes> nodeBuffer{};
  std::vector<uint8_t> setupBuffer = std::vector<uint8_t>(kSetupImageBytes, 0);
};

// The name of the first GRPFILE.IDX record of `group`, or the empty text.
CountedString LookupGroupName(AllfixLookups& lookups, int16_t group);

// True when some FAREAS.IDX record of `group` has an area tag that,
// upper-cased, equals `areaName` (which the caller has upper-cased).
bool AreaInGroup(AllfixLookups& lookups, int16_t group, const CountedString& areaName);

// The sysop of `address` from NODEFILE.FIX, else this system's sysop when the
// address is one of SETUP.FIX's AKAs, else "Unknown".
CountedString LookupSysopName(AllfixLookups& lookups, NodeAddress address);

}  // namespace welkor
