#pragma once
// The three questions the statistics run asks of Allfix's configuration.
//
// Each file (GRPFILE.IDX, FAREAS.IDX, NODEFILE.FIX, SETUP.FIX) is read once
// per run, at the first question that needs it, in blocks, and only what
// the questions need is kept: the name of the group asked for (the read
// stops at its first record), the tags of the group asked for, the first
// record of each node address, SETUP.FIX's first 17884 bytes. Every later
// question is answered from what was kept, so a run sees one version of each
// file even when Allfix rewrites it meanwhile (a question about another
// group reads FAREAS.IDX again for that group; a run asks about one). The answers are those of
// reading the file record by record: the first match wins, a file that
// cannot be opened gives the default, and the node record buffer keeps what
// the last record read left in it. Files are opened for reading only and
// never written or locked.
//
// A file that is missing or may not be read gives the defaults. Any other
// failure to open or read one (an I/O error, too many open files) is kept in
// `failure`, and the lookups then answer with the defaults; the run ends
// with that failure before it publishes a report built on them.

#include <array>
#include <map>
#include <cstdint>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "allfix/area_table.h"
#include "allfix/generation.h"
#include "allfix/layout.h"
#include "allfix/read_failure.h"
#include "allfix/records.h"
#include "files/name_cache.h"
#include "textutil/counted_string.h"
#include "textutil/node_address.h"

namespace welkor {

// NODEFILE.FIX as the sysop lookup needs it: the first whole record of each
// address, the last whole record and a trailing partial one.
struct NodeFileSnapshot {
  bool present = false;
  std::size_t wholeRecords = 0;
  std::unordered_map<uint64_t, std::size_t> firstRecord;  // by address: where in `records`
  std::vector<uint8_t> records;  // the first record of each address, back to back
  std::array<uint8_t, kNodeRecordBytes> lastRecord{};
  std::vector<uint8_t> partial;  // the bytes after the last whole record
};

// The lookups' state for one run: where Allfix's files are, their
// generation, the snapshots read so far, and the two read buffers of the
// run. Both buffers are all zero at start and never cleared: each read
// overwrites them from their first byte, so a short read leaves the rest as
// it was.
struct AllfixLookups {
  CountedString allfixPath;  // ends with "\"; the file name is appended directly
  FormatGeneration generation = FormatGeneration::Pre500;
  NameCache* names = nullptr;  // where the files are found; the run's
  std::optional<AllfixReadFailure> failure;  // the first, when one was met
  std::array<uint8_t, kNodeRecordBytes> nodeBuffer{};
  std::vector<uint8_t> setupBuffer = std::vector<uint8_t>(kSetupImageBytes, 0);

  std::map<int16_t, CountedString> groupNames;  // GRPFILE.IDX, by group asked
  std::map<int16_t, AreaTable> areaTables;  // FAREAS.IDX, the areas of each group asked
  const AreaTable* areas = nullptr;          // the table of the group asked last,
  int16_t areasGroup = 0;                    // this one
  std::optional<NodeFileSnapshot> nodes;    // NODEFILE.FIX
  std::optional<std::optional<SetupImage>> setup;  // SETUP.FIX; nothing inside when it is missing
};

// The name of the first GRPFILE.IDX record of `group`, or the empty text. A
// group outside 0 to 255 matches no record.
CountedString LookupGroupName(AllfixLookups& lookups, int16_t group);

// The group numbers of GRPFILE.IDX's records, each once, in ascending
// order, for a message about a group it does not name; nothing when the file
// cannot be read. Reads the file again, whole, in blocks; a failure to read
// it is not kept.
std::optional<std::vector<uint8_t>> ListedGroups(AllfixLookups& lookups);

// True when some FAREAS.IDX record of `group` has an area tag that,
// upper-cased, equals `areaName` exactly (which the caller has upper-cased).
bool AreaInGroup(AllfixLookups& lookups, int16_t group, std::string_view areaName);

// AreaInGroup(group, areaName upper-cased), for a name as a record has it.
bool AreaInGroupAnyCase(AllfixLookups& lookups, int16_t group, std::string_view areaName);

// A hint that AreaInGroupAnyCase(group, areaName) will be asked soon: starts
// fetching its answer into the processor's cache. Reads no file.
void PrefetchAreaInGroup(const AllfixLookups& lookups, int16_t group, std::string_view areaName);

// The sysop of `address` from NODEFILE.FIX, else this system's sysop when the
// address is one of SETUP.FIX's AKAs (entries 0 to 40), else "Unknown".
// NODEFILE.FIX is compared 388 bytes at a time through the node buffer, its
// first block even when the file is empty; a name of exactly "Unknown" there
// counts as no name.
CountedString LookupSysopName(AllfixLookups& lookups, NodeAddress address);

}  // namespace welkor
