#include "allfix/lookups.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>

#include "files/input_file.h"

namespace welkor {
namespace {

constexpr std::string_view kUnknownSysop = "Unknown";

// Configuration files are read in blocks of about this many bytes, whole
// records each but the last.
constexpr std::size_t kBlockBytes = 1 << 20;

void NoteFailure(AllfixLookups& lookups, std::string_view fileName, int error) {
  if (!lookups.failure) lookups.failure = AllfixReadFailure{fileName, error};
}

// Reads Allfix's file `name` from its start in blocks of whole records of
// `recordBytes` (the last block may end with a partial one), none past the
// length it had when it was opened, handing each to `take` until it returns
// false. True when the file was read so; false when it could not be opened
// or read, and then what was handed counts for nothing (a failure other
// than absence is noted).
template <typename Take>
bool ReadBlocks(AllfixLookups& lookups, std::string_view name, std::size_t recordBytes, Take take) {
  std::string path = lookups.allfixPath;
  path += name;
  FileResult<InputFile> file = InputFile::Open(*lookups.names, path);
  if (!file) {
    if (EndsTheRun(file.error())) NoteFailure(lookups, name, file.error().code);
    return false;
  }
  const std::size_t blockBytes = std::max<std::size_t>(1, kBlockBytes / recordBytes) * recordBytes;
  const int64_t size = std::max<int64_t>(0, file->Size());
  std::vector<uint8_t> block;
  for (int64_t at = 0; at < size;) {
    block.resize(static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(blockBytes), size - at)));
    const IoResult<std::size_t> got = file->Read(block.data(), block.size());
    if (!got.ok()) {
      NoteFailure(lookups, name, got.error);
      return false;
    }
    block.resize(got.value);  // fewer when the file got shorter
    if (block.empty() || !take(Bytes(block))) break;
    at += static_cast<int64_t>(got.value);
    if (got.value % recordBytes != 0) break;
  }
  return true;
}

void AddNodeFileBytes(NodeFileSnapshot& nodes, Bytes bytes) {
  std::size_t at = 0;
  for (; at + kNodeRecordBytes <= bytes.size(); at += kNodeRecordBytes) {
    const Bytes record = bytes.subspan(at, kNodeRecordBytes);
    const NodeAddress address = DecodeNodeAddress(record, kNodeAddress);
    if (nodes.firstRecord.emplace(AddressKey(address), nodes.records.size()).second) {
      nodes.records.insert(nodes.records.end(), record.begin(), record.end());
    }
    ++nodes.wholeRecords;
  }
  if (at > 0) std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at - kNodeRecordBytes), kNodeRecordBytes,
                          nodes.lastRecord.begin());
  nodes.partial.assign(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
}

// Reading NODEFILE.FIX 388 bytes at a time into the node buffer, comparing
// each block's address, until a match or the end of the file: the first
// block is compared even when the file is empty, and a partial last block
// overwrites only the front of the buffer. Gives the matching name.
std::optional<CountedString> SearchNodeFile(AllfixLookups& lookups, NodeAddress address) {
  const NodeFileSnapshot& nodes = *lookups.nodes;
  const auto first = nodes.firstRecord.find(AddressKey(address));
  if (first != nodes.firstRecord.end()) {
    std::memcpy(lookups.nodeBuffer.data(), nodes.records.data() + first->second, kNodeRecordBytes);
    return DecodeNodeConfigRecord(lookups.nodeBuffer).sysopName;
  }
  // No whole record matched: the buffer holds the last of them, then the
  // partial block (if any) over its front, and an empty file compares the
  // buffer as it stands.
  if (nodes.wholeRecords > 0) lookups.nodeBuffer = nodes.lastRecord;
  if (nodes.partial.empty() && nodes.wholeRecords > 0) return std::nullopt;
  std::copy(nodes.partial.begin(), nodes.partial.end(), lookups.nodeBuffer.begin());
  const NodeConfigRecord node = DecodeNodeConfigRecord(lookups.nodeBuffer);
  if (!SameAddress(address, node.address)) return std::nullopt;
  return node.sysopName;
}

const AreaTable& AreaTableOf(AllfixLookups& lookups, int16_t group) {
  if (lookups.areas != nullptr && lookups.areasGroup == group) return *lookups.areas;
  auto known = lookups.areaTables.find(group);
  if (known == lookups.areaTables.end()) {
    AreaTable table;
    const bool asked = group >= 0 && group <= 255;
    const bool read =
        ReadBlocks(lookups, "FAREAS.IDX", AreaIndexLayoutOf(lookups.generation).bytes, [&](Bytes records) {
          if (asked) AddAreaRecords(table, records, lookups.generation, static_cast<uint8_t>(group));
          return true;
        });
    known = lookups.areaTables.emplace(group, read ? std::move(table) : AreaTable{}).first;
  }
  lookups.areas = &known->second;
  lookups.areasGroup = group;
  return known->second;
}

// SETUP.FIX's first 17884 bytes into the setup buffer.
std::optional<SetupImage> LoadSetupImage(AllfixLookups& lookups) {
  std::vector<uint8_t> front;
  const bool present = ReadBlocks(lookups, "SETUP.FIX", 1, [&](Bytes bytes) {
    front.insert(front.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(
                                                              bytes.size(), kSetupImageBytes - front.size())));
    return front.size() < kSetupImageBytes;
  });
  if (!present) return std::nullopt;
  lookups.setupBuffer.resize(kSetupImageBytes);
  std::copy(front.begin(), front.end(), lookups.setupBuffer.begin());
  return DecodeSetupImage(lookups.setupBuffer, lookups.generation);
}

}  // namespace

CountedString LookupGroupName(AllfixLookups& lookups, int16_t group) {
  const auto known = lookups.groupNames.find(group);
  if (known != lookups.groupNames.end()) return known->second;
  CountedString name;
  const GroupIndexLayout& layout = GroupIndexLayoutOf(lookups.generation);
  const std::size_t recordBytes = layout.bytes;
  const bool read = ReadBlocks(lookups, "GRPFILE.IDX", recordBytes, [&](Bytes records) {
    for (std::size_t at = 0; at + recordBytes <= records.size(); at += recordBytes) {
      if (records[at + layout.groupNumber] != group) continue;  // the group number is one byte
      const GroupIndexRecord entry = DecodeGroupIndexRecord(records.subspan(at, recordBytes), lookups.generation);
      if (entry.groupNumber == group) {
        name = entry.groupName;
        return false;
      }
    }
    return true;
  });
  if (!read) name.clear();
  lookups.groupNames.emplace(group, name);
  return name;
}

std::optional<std::vector<uint8_t>> ListedGroups(AllfixLookups& lookups) {
  const std::optional<AllfixReadFailure> failure = lookups.failure;
  const GroupIndexLayout& layout = GroupIndexLayoutOf(lookups.generation);
  std::array<bool, 256> listed{};
  const bool read = ReadBlocks(lookups, "GRPFILE.IDX", layout.bytes, [&](Bytes records) {
    for (std::size_t at = 0; at + layout.bytes <= records.size(); at += layout.bytes) {
      listed[records[at + layout.groupNumber]] = true;
    }
    return true;
  });
  lookups.failure = failure;
  if (!read) return std::nullopt;
  std::vector<uint8_t> groups;
  for (std::size_t group = 0; group < listed.size(); ++group) {
    if (listed[group]) groups.push_back(static_cast<uint8_t>(group));
  }
  return groups;
}

bool AreaInGroup(AllfixLookups& lookups, int16_t group, std::string_view areaName) {
  const AreaTable& table = AreaTableOf(lookups, group);
  return group >= 0 && group <= 255 && AreaListed(table, static_cast<uint8_t>(group), areaName);
}

bool AreaInGroupAnyCase(AllfixLookups& lookups, int16_t group, std::string_view areaName) {
  const AreaTable& table = AreaTableOf(lookups, group);
  return group >= 0 && group <= 255 && AreaListedAnyCase(table, static_cast<uint8_t>(group), areaName);
}

void PrefetchAreaInGroup(const AllfixLookups& lookups, int16_t group, std::string_view areaName) {
  if (lookups.areas != nullptr && lookups.areasGroup == group && group >= 0 && group <= 255) {
    PrefetchArea(*lookups.areas, static_cast<uint8_t>(group), areaName);
  }
}

CountedString LookupSysopName(AllfixLookups& lookups, NodeAddress address) {
  if (!lookups.nodes) {
    NodeFileSnapshot nodes;
    const bool read = ReadBlocks(lookups, "NODEFILE.FIX", kNodeRecordBytes, [&](Bytes bytes) {
      AddNodeFileBytes(nodes, bytes);
      return true;
    });
    nodes.present = read;
    lookups.nodes = read ? std::move(nodes) : NodeFileSnapshot{};
  }
  if (lookups.nodes->present) {
    std::optional<CountedString> name = SearchNodeFile(lookups, address);
    if (name && *name != kUnknownSysop) return *name;
  }
  if (!lookups.setup) lookups.setup = LoadSetupImage(lookups);
  if (const std::optional<SetupImage>& image = *lookups.setup) {
    for (NodeAddress aka : image->akaTable) {
      if (SameAddress(address, aka)) return image->sysopName;
    }
  }
  return CountedString(kUnknownSysop);
}

}  // namespace welkor
