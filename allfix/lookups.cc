#include "allfix/lookups.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <string_view>
#include <utility>

#include "allfix/missing_file.h"
#include "allfix/read_failure.h"
#include "files/input_file.h"

namespace welkor {
namespace {

constexpr std::string_view kUnknownSysop = "Unknown";

// Configuration files are read in blocks of about this many bytes, whole
// records each but the last.
constexpr std::size_t kBlockBytes = 1 << 20;

// A group number fits GRPFILE.IDX's and FAREAS.IDX's one byte.
constexpr bool IsGroupNumber(int16_t group) { return group >= 0 && group <= 255; }

}  // namespace

AllfixLookups::AllfixLookups(NameCache& names, std::string_view allfixPath, FormatGeneration generation,
                             std::size_t mostAreaBytes)
    : names_(names), allfixPath_(allfixPath), generation_(generation), mostAreaBytes_(mostAreaBytes) {}

// Reads Allfix's file `name` from its start in blocks of whole records of
// `recordBytes` (the last block may end with a partial one), none past the
// length it had when it was opened, handing each to `take` until it returns
// false. True when the file was read so; false when it is absent; the
// failure when it could not be opened or read for another reason. What was
// handed counts only when the file was read. `seen` tells what the read met.
template <typename Take>
FileResult<bool> AllfixLookups::ReadBlocks(std::string_view name, std::size_t recordBytes, AllfixFileSeen& seen,
                                           Take take) {
  seen = AllfixFileSeen{};
  seen.asked = true;
  std::string path = allfixPath_;
  path += name;
  FileResult<InputFile> file = InputFile::Open(names_, path);
  if (!file) {
    if (EndsTheRun(file.error())) return AllfixReadError(name, file.error());
    seen.whyAbsent = WhyAllfixFileMissing(names_, allfixPath_, name, file.error());
    return false;
  }
  const std::size_t blockBytes = std::max<std::size_t>(1, kBlockBytes / recordBytes) * recordBytes;
  const int64_t size = std::max<int64_t>(0, file->Size());
  seen.bytes = size;
  std::vector<uint8_t> block;
  for (int64_t at = 0; at < size;) {
    block.resize(static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(blockBytes), size - at)));
    const FileResult<std::size_t> got = file->Read(block.data(), block.size());
    if (!got) return AllfixReadError(name, got.error().code);
    block.resize(*got);  // fewer when the file got shorter
    if (block.empty() || !take(Bytes(block))) break;
    at += static_cast<int64_t>(*got);
    if (*got % recordBytes != 0) break;
  }
  seen.present = true;
  return true;
}

FileResult<std::string> AllfixLookups::GroupName(int16_t group) {
  const auto known = groupNames_.find(group);
  if (known != groupNames_.end()) return known->second;
  std::string name;
  bool listed = false;
  std::array<bool, 256> groups{};
  const GroupIndexLayout& layout = GroupIndexLayoutOf(generation_);
  const std::size_t recordBytes = layout.bytes;
  seen_.group = group;
  FileResult<bool> readBlocks = ReadBlocks(kGroupIndexFile, recordBytes, seen_.groupIndex, [&](Bytes records) {
    for (std::size_t at = 0; at + recordBytes <= records.size(); at += recordBytes) {
      const uint8_t number = records[at + layout.groupNumber];  // the group number is one byte
      groups[number] = true;
      if (number != group) continue;
      name = DecodeGroupIndexRecord(records.subspan(at, recordBytes), generation_).groupName;
      listed = true;
      return false;
    }
    return true;
  });
  if (!readBlocks) {
    seen_.groupListed = false;
    seen_.listedGroups.clear();
    return readBlocks.error();
  }
  const bool read = *readBlocks;
  if (!read) name.clear();
  seen_.groupListed = read && listed;
  seen_.listedGroups.clear();
  if (read && !listed) {
    for (std::size_t number = 0; number < groups.size(); ++number) {
      if (groups[number]) seen_.listedGroups.push_back(static_cast<uint8_t>(number));
    }
  }
  groupNames_.emplace(group, name);
  return name;
}

FileOutcome AllfixLookups::ReadAreas(int16_t group) {
  if (areas_ != nullptr && areasGroup_ == group) return Done{};
  auto known = areaTables_.find(group);
  if (known == areaTables_.end()) {
    AreaTable table;
    table.mostBytes = mostAreaBytes_;
    FileResult<bool> read = ReadBlocks(kAreaIndexFile, AreaIndexLayoutOf(generation_).bytes, seen_.areaIndex,
                                       [&](Bytes records) {
                                         if (IsGroupNumber(group)) {
                                           AddAreaRecords(table, records, generation_, static_cast<uint8_t>(group));
                                         }
                                         return !table.full;
                                       });
    if (read && *read && table.full) {
      // The run cannot tell which records to keep: it ends without a report.
      read = AllfixReadError(kAreaIndexFile, ENOMEM,
                             "the areas of group " + std::to_string(group) + " it lists take more than the " +
                                 std::to_string(mostAreaBytes_ >> 20) + " MB a run keeps for them");
    }
    if (!read) {
      areas_ = nullptr;
      return read.error();
    }
    known = areaTables_.emplace(group, *read ? std::move(table) : AreaTable{}).first;
  }
  areas_ = &known->second;
  areasGroup_ = group;
  seen_.areasGroup = group;
  seen_.groupAreas = areas_->used;
  return Done{};
}

bool AllfixLookups::AreaInGroup(int16_t group, std::string_view areaName) const {
  return areas_ != nullptr && areasGroup_ == group && IsGroupNumber(group) &&
         AreaListed(*areas_, static_cast<uint8_t>(group), areaName);
}

bool AllfixLookups::AreaInGroupAnyCase(int16_t group, std::string_view areaName) const {
  return areas_ != nullptr && areasGroup_ == group && IsGroupNumber(group) &&
         AreaListedAnyCase(*areas_, static_cast<uint8_t>(group), areaName);
}

bool AllfixLookups::AreaTableOutgrowsCaches(int16_t group) const {
  return areas_ != nullptr && areasGroup_ == group && AreaTableOutgrowsNearCaches(*areas_);
}

// SETUP.FIX's first 17884 bytes, decoded; bytes past a shorter file read
// as 0.
FileResult<std::optional<SetupImage>> AllfixLookups::LoadSetupImage() {
  std::vector<uint8_t> front;
  const FileResult<bool> present = ReadBlocks(kSetupFile, 1, seen_.setup, [&](Bytes bytes) {
    front.insert(front.end(), bytes.begin(),
                 bytes.begin() + static_cast<std::ptrdiff_t>(std::min(bytes.size(), kSetupImageBytes - front.size())));
    return front.size() < kSetupImageBytes;
  });
  if (!present) return present.error();
  if (!*present) return std::optional<SetupImage>();
  front.resize(kSetupImageBytes, 0);
  return std::optional<SetupImage>(DecodeSetupImage(front, generation_));
}

// This system's sysop when `address` is one of its AKAs, else "Unknown".
// SETUP.FIX is read at the first call.
FileResult<std::string> AllfixLookups::OwnSysopOr(NodeAddress address) {
  if (!setupRead_) {
    FileResult<std::optional<SetupImage>> loaded = LoadSetupImage();
    if (!loaded) return loaded.error();
    setup_ = std::move(*loaded);
    setupRead_ = true;
  }
  if (setup_) {
    for (NodeAddress aka : setup_->akaTable) {
      if (SameAddress(address, aka)) return setup_->sysopName;
    }
  }
  return std::string(kUnknownSysop);
}

FileResult<std::vector<std::string>> AllfixLookups::SysopNames(std::span<const NodeAddress> senders) {
  // NODEFILE.FIX, read once through, keeping only the first record of each
  // address asked, the last whole record and the bytes after it.
  constexpr std::size_t kNone = static_cast<std::size_t>(-1);
  std::unordered_map<uint64_t, std::size_t> first;  // by address: where in `records`, or kNone
  first.reserve(senders.size());
  for (const NodeAddress address : senders) first.emplace(AddressKey(address), kNone);
  std::vector<uint8_t> records;
  std::array<uint8_t, kNodeRecordBytes> last{};
  std::vector<uint8_t> partial;
  std::size_t wholeRecords = 0;
  const FileResult<bool> readBlocks = ReadBlocks(kNodeConfigFile, kNodeRecordBytes, seen_.nodeConfig, [&](Bytes bytes) {
    std::size_t at = 0;
    for (; at + kNodeRecordBytes <= bytes.size(); at += kNodeRecordBytes) {
      const Bytes record = bytes.subspan(at, kNodeRecordBytes);
      const auto asked = first.find(AddressKey(DecodeNodeAddress(record, kNodeAddress)));
      if (asked != first.end() && asked->second == kNone) {
        asked->second = records.size();
        records.insert(records.end(), record.begin(), record.end());
      }
      ++wholeRecords;
    }
    if (at > 0) std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at - kNodeRecordBytes), kNodeRecordBytes, last.begin());
    partial.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
    return true;
  });
  if (!readBlocks) return readBlocks.error();
  const bool read = *readBlocks;
  // What the node buffer holds after a search that matched no whole record:
  // the last of them (all zero when there is none), the partial block over
  // its front. It is compared like a record, unless the search ended on a
  // whole record.
  std::optional<NodeConfigRecord> afterLast;
  if (read && (wholeRecords == 0 || !partial.empty())) {
    std::array<uint8_t, kNodeRecordBytes> buffer = last;
    std::copy(partial.begin(), partial.end(), buffer.begin());
    afterLast = DecodeNodeConfigRecord(buffer);
  }
  std::vector<std::string> names;
  names.reserve(senders.size());
  for (const NodeAddress address : senders) {
    std::optional<std::string> name;
    if (read) {
      const std::size_t at = first.at(AddressKey(address));
      if (at != kNone) {
        name = DecodeNodeConfigRecord(Bytes(records).subspan(at, kNodeRecordBytes)).sysopName;
      } else if (afterLast && SameAddress(address, afterLast->address)) {
        name = afterLast->sysopName;
      }
    }
    if (name && *name != kUnknownSysop) {
      names.push_back(std::move(*name));
      continue;
    }
    FileResult<std::string> own = OwnSysopOr(address);
    if (!own) return own.error();
    names.push_back(std::move(*own));
  }
  return names;
}

}  // namespace welkor
