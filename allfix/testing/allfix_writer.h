#pragma once
// Writes the six files of an Allfix directory, in either generation, from a
// small data model: for tests, the bundled sample data and the benchmarks.
// Each file is built in one buffer and written with one write, so 200,000
// statistics entries take a small fraction of a second.
//
// Besides well-formed files it makes damaged ones on request: texts whose
// length byte exceeds the field, partial trailing records, index entries
// anywhere (past the end, negative, misaligned), a short or long SETUP.FIX,
// missing files, and on-disk names in any letter case.

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "allfix/generation.h"
#include "allfix/layout.h"
#include "allfix/records.h"
#include "files/testing/memory_file_system.h"
#include "textutil/node_address.h"

namespace welkor::testing {

// The DosDateTime of a date and time. Each field is masked to its bits
// (year - 1980 to 7 bits, month to 4, ...); the second is halved, so odd
// seconds come back one lower.
DosDateTime PackDosDateTime(int year, int month, int day, int hour = 0, int minute = 0,
                            int second = 0);

enum class AllfixFile { StatIndex, StatData, AreaIndex, GroupIndex, NodeConfig, Setup };
inline constexpr std::array<AllfixFile, 6> kAllfixFiles{
    AllfixFile::StatIndex,  AllfixFile::StatData,   AllfixFile::AreaIndex,
    AllfixFile::GroupIndex, AllfixFile::NodeConfig, AllfixFile::Setup};

// "STATFILE.IDX", "STATFILE.FIX", "FAREAS.IDX", "GRPFILE.IDX", "NODEFILE.FIX",
// "SETUP.FIX".
std::string_view AllfixFileName(AllfixFile file);

// Texts are code page 437 bytes.
struct GroupEntry {
  uint8_t number = 0;
  std::string name;
};
struct AreaEntry {
  std::string tag;
  uint8_t group = 0;
};
struct StatEntry {
  std::string area;
  DosDateTime received = 0;
  std::string fileName;
  int32_t size = 0;
  NodeAddress sender;
};
struct NodeEntry {
  NodeAddress address;
  std::string sysopName;
};

// What the six files hold. The records are written in vector order.
struct AllfixData {
  std::vector<GroupEntry> groups;  // GRPFILE.IDX
  std::vector<AreaEntry> areas;    // FAREAS.IDX
  std::vector<StatEntry> stats;    // STATFILE.FIX, indexed by STATFILE.IDX
  std::vector<NodeEntry> nodes;    // NODEFILE.FIX
  std::string setupSysopName;      // SETUP.FIX
  std::array<NodeAddress, kAkaCount> akas{};  // SETUP.FIX; unused entries 0:0/0.0
};

struct FileOptions {
  std::string diskName;  // the name on disk; empty gives the upper-case name
  bool omit = false;     // leave the file out (and remove none that exists)
  std::string trailing;  // bytes appended after the last record: a partial record
};

struct WriterOptions {
  FormatGeneration generation = FormatGeneration::Pre500;
  // A text longer than its field is cut to the field's capacity; with this
  // set, its length byte keeps the text's own length (up to 255) while only
  // the characters that fit are written: a damaged record.
  bool oversizedLengths = false;
  // When set, STATFILE.IDX holds exactly these data positions, instead of one
  // entry per statistics record in order (see StatRecordPosition).
  std::optional<std::vector<int32_t>> indexPositions;
  // The length of SETUP.FIX: shorter cuts the image, longer appends filler.
  std::size_t setupLength = kSetupImageBytes;
  // Fills the bytes Welkor does not interpret (Allfix's ranges, the unused
  // tail of each text field), so a reader at a wrong offset sees garbage.
  uint8_t filler = 0xB1;
  std::array<FileOptions, kAllfixFiles.size()> files;

  FileOptions& File(AllfixFile file) { return files[static_cast<std::size_t>(file)]; }
  const FileOptions& File(AllfixFile file) const {
    return files[static_cast<std::size_t>(file)];
  }
};

// The byte position of statistics record `index` in STATFILE.FIX.
int32_t StatRecordPosition(std::size_t index, FormatGeneration generation);

// One record's bytes, as the writer lays it out (e.g. to cut a partial one).
std::string EncodeStatRecord(const StatEntry& entry, const WriterOptions& options);
std::string EncodeAreaIndexRecord(const AreaEntry& entry, const WriterOptions& options);
std::string EncodeGroupIndexRecord(const GroupEntry& entry, const WriterOptions& options);
std::string EncodeNodeConfigRecord(const NodeEntry& entry, const WriterOptions& options);

// The whole content of one file (its trailing bytes included).
std::string AllfixFileBytes(AllfixFile file, const AllfixData& data, const WriterOptions& options);

// Writes every file not omitted into `directory`, which must exist; existing
// files of the same names are replaced. False when a file cannot be written.
bool WriteAllfixDirectory(const std::filesystem::path& directory, const AllfixData& data,
                          const WriterOptions& options = {});
// The same into host directory `directory` of a file system in memory (made
// when missing).
void AddAllfixDirectory(MemoryFileSystem& files, std::string_view directory, const AllfixData& data,
                        const WriterOptions& options = {});

}  // namespace welkor::testing
