#pragma once
// The questions the statistics run asks of Allfix's configuration, and what
// the lookups saw of each file while answering them.
//
// Each file (GRPFILE.IDX, FAREAS.IDX, NODEFILE.FIX, SETUP.FIX) is read once
// per run, at the first question that needs it, in blocks, and only what
// the questions need is kept: the name of the group asked for (the read
// stops at its first record), the tags of the group asked for, the first
// record of each sender asked about, SETUP.FIX's first 17884 bytes. Every later
// question is answered from what was kept, so a run sees one version of each
// file even when Allfix rewrites it meanwhile (a question about another
// group reads FAREAS.IDX again for that group; a run asks about one). The
// answers are those of reading the file record by record: the first match
// wins, a file that cannot be opened gives the default, and the node record
// buffer keeps what the last record read left in it. Files are opened for
// reading only and never written or locked.
//
// A file that is missing or may not be read gives the defaults, and the
// lookups keep why (Seen). Any other failure to open or read one (an I/O
// error, too many open files) is the answer of the question that met it
// (read_failure.h): the run ends with it before it publishes a report.

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "allfix/area_table.h"
#include "allfix/generation.h"
#include "allfix/layout.h"
#include "allfix/read_failure.h"
#include "allfix/records.h"
#include "files/name_cache.h"
#include "textutil/text_capacity.h"
#include "textutil/node_address.h"

namespace welkor {

// What a question saw of one of Allfix's files, at the moment it read it.
struct AllfixFileSeen {
  bool asked = false;     // a question needed the file
  bool present = false;   // it was opened and read
  std::string whyAbsent;  // when asked and missing: "NODEFILE.FIX not found in /srv/fido/allfix", ...
  int64_t bytes = 0;      // its size when it was opened
};

// What the lookups saw of each file, for the notes after the scan.
struct AllfixSeen {
  // GRPFILE.IDX, for the group asked last.
  AllfixFileSeen groupIndex;
  int16_t group = 0;
  bool groupListed = false;            // a record of the group was found
  std::vector<uint8_t> listedGroups;   // when not: the file's groups, ascending, each once
  // FAREAS.IDX, for the group asked last.
  AllfixFileSeen areaIndex;
  int16_t areasGroup = 0;
  std::size_t groupAreas = 0;  // the different tags of that group
  // NODEFILE.FIX and SETUP.FIX, asked for sysops.
  AllfixFileSeen nodeConfig;
  AllfixFileSeen setup;
};

class AllfixLookups {
 public:
  // The lookups of the Allfix directory `allfixPath` (a DOS path ending with
  // "\"), whose files are found through `names`, read in `generation`'s
  // layouts.
  // The tags of a group take at most `mostAreaBytes` (area_table.h); a
  // FAREAS.IDX whose group asked lists more is a failure (ENOMEM), which
  // names the file and the limit.
  static constexpr std::size_t kMostAreaBytes = std::size_t{40} << 20;
  AllfixLookups(NameCache& names, std::string_view allfixPath, FormatGeneration generation,
                std::size_t mostAreaBytes = kMostAreaBytes);

  // The name of the first GRPFILE.IDX record of `group`, or the empty text.
  // A group outside 0 to 255 matches no record.
  FileResult<std::string> GroupName(int16_t group);

  // Reads the areas of `group` from FAREAS.IDX, unless they are read
  // already; the questions below are answered for the group read last.
  FileOutcome ReadAreas(int16_t group);
  // True when some FAREAS.IDX record of `group` has an area tag that,
  // upper-cased, equals `areaName` exactly (which the caller has upper-cased).
  // False for a group whose areas are not the ones read last.
  bool AreaInGroup(int16_t group, std::string_view areaName) const;
  // AreaInGroup(group, areaName upper-cased), for a name as a record has it.
  bool AreaInGroupAnyCase(int16_t group, std::string_view areaName) const;
  // Whether the group's areas are read and their table is too large for the
  // processor's nearer caches.
  bool AreaTableOutgrowsCaches(int16_t group) const;

  // The sysop of each of `senders` from NODEFILE.FIX, else this system's
  // sysop when the address is one of SETUP.FIX's AKAs (entries 0 to 40),
  // else "Unknown". NODEFILE.FIX is read through once for the call,
  // keeping only the first record of each address asked, so it costs no
  // memory per address it holds; a run asks once, for the senders its node
  // report lists. The answers are those of comparing the file 388 bytes at
  // a time through the node buffer, its first block even when the file is
  // empty; a name of exactly "Unknown" there counts as no name.
  FileResult<std::vector<std::string>> SysopNames(std::span<const NodeAddress> senders);

  const AllfixSeen& Seen() const { return seen_; }
  FormatGeneration Generation() const { return generation_; }

 private:
  template <typename Take>
  FileResult<bool> ReadBlocks(std::string_view name, std::size_t recordBytes, AllfixFileSeen& seen, Take take);
  FileResult<std::optional<SetupImage>> LoadSetupImage();
  FileResult<std::string> OwnSysopOr(NodeAddress address);

  NameCache& names_;
  std::string allfixPath_;  // ends with "\"; the file name is appended directly
  FormatGeneration generation_;
  std::size_t mostAreaBytes_;
  AllfixSeen seen_;

  std::map<int16_t, std::string> groupNames_;  // GRPFILE.IDX, by group asked
  std::map<int16_t, AreaTable> areaTables_;      // FAREAS.IDX, the areas of each group asked
  const AreaTable* areas_ = nullptr;             // the table of the group asked last,
  int16_t areasGroup_ = 0;                       // this one
  bool setupRead_ = false;
  std::optional<SetupImage> setup_;              // SETUP.FIX, once read; nothing when it is missing
};

}  // namespace welkor
