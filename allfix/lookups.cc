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

void NoteFailure(AllfixLookups& lookups, std::string_view fileName, int error) {
  if (!lookups.failure) lookups.failure = AllfixReadFailure{fileName, error};
}

// Reads Allfix's file `name`: its first `limit` bytes at most, and none past
// the length it had when it was opened. A file that cannot be read for
// another reason than absence leaves the snapshot empty and the failure
// noted.
FileSnapshot ReadSnapshot(AllfixLookups& lookups, std::string_view name, std::size_t limit = SIZE_MAX) {
  FileSnapshot snapshot;
  std::string path = lookups.allfixPath;
  path += name;
  FileResult<InputFile> file = InputFile::Open(*lookups.names, path);
  if (!file) {
    if (file.error().kind == FileErrorKind::IoError) NoteFailure(lookups, name, file.error().code);
    return snapshot;
  }
  snapshot.bytes.resize(std::min(static_cast<std::size_t>(std::max<int64_t>(0, file->Size())), limit));
  const IoResult<std::size_t> got = file->Read(snapshot.bytes.data(), snapshot.bytes.size());
  if (!got.ok()) {
    NoteFailure(lookups, name, got.error);
    snapshot.bytes.clear();
    return snapshot;
  }
  snapshot.present = true;
  snapshot.bytes.resize(got.value);  // fewer when the file got shorter
  return snapshot;
}

// Reading NODEFILE.FIX 388 bytes at a time into the node buffer, comparing
// each block's address, until a match or the end of the file: the first
// block is compared even when the file is empty, and a partial last block
// overwrites only the front of the buffer. Gives the matching name.
std::optional<CountedString> SearchNodeFile(AllfixLookups& lookups, NodeAddress address) {
  const NodeFileSnapshot& nodes = *lookups.nodes;
  const Bytes bytes(nodes.file.bytes);
  const std::size_t wholeRecords = bytes.size() / kNodeRecordBytes;
  const auto first = nodes.firstRecord.find(AddressKey(address));
  if (first != nodes.firstRecord.end()) {
    std::memcpy(lookups.nodeBuffer.data(), bytes.data() + first->second * kNodeRecordBytes, kNodeRecordBytes);
    return DecodeNodeConfigRecord(lookups.nodeBuffer).sysopName;
  }
  // No whole record matched: the buffer holds the last of them, then the
  // partial block (if any) over its front, and an empty file compares the
  // buffer as it stands.
  if (wholeRecords > 0) {
    std::memcpy(lookups.nodeBuffer.data(), bytes.data() + (wholeRecords - 1) * kNodeRecordBytes,
                kNodeRecordBytes);
  }
  const std::size_t partial = bytes.size() % kNodeRecordBytes;
  if (partial == 0 && !bytes.empty()) return std::nullopt;
  if (partial > 0) std::memcpy(lookups.nodeBuffer.data(), bytes.data() + wholeRecords * kNodeRecordBytes, partial);
  const NodeConfigRecord node = DecodeNodeConfigRecord(lookups.nodeBuffer);
  if (!SameAddress(address, node.address)) return std::nullopt;
  return node.sysopName;
}

const AreaTable& AreaTableOf(AllfixLookups& lookups) {
  if (!lookups.areas) {
    const FileSnapshot file = ReadSnapshot(lookups, "FAREAS.IDX");
    lookups.areas = BuildAreaTable(file.bytes, lookups.generation);
  }
  return *lookups.areas;
}

}  // namespace

NodeFileSnapshot MakeNodeFileSnapshot(FileSnapshot file) {
  NodeFileSnapshot nodes;
  nodes.file = std::move(file);
  const Bytes bytes(nodes.file.bytes);
  for (std::size_t i = 0; (i + 1) * kNodeRecordBytes <= bytes.size(); ++i) {
    const NodeAddress address = DecodeNodeAddress(bytes.subspan(i * kNodeRecordBytes), kNodeAddress);
    nodes.firstRecord.emplace(AddressKey(address), i);
  }
  return nodes;
}

// SETUP.FIX's first 17884 bytes into the setup buffer.
std::optional<SetupImage> LoadSetupImage(AllfixLookups& lookups, const FileSnapshot& file) {
  if (!file.present) return std::nullopt;
  lookups.setupBuffer.resize(kSetupImageBytes);
  std::copy_n(file.bytes.begin(), std::min(file.bytes.size(), kSetupImageBytes), lookups.setupBuffer.begin());
  return DecodeSetupImage(lookups.setupBuffer, lookups.generation);
}

CountedString LookupGroupName(AllfixLookups& lookups, int16_t group) {
  if (!lookups.groups) lookups.groups = ReadSnapshot(lookups, "GRPFILE.IDX");
  const Bytes bytes(lookups.groups->bytes);
  const std::size_t recordBytes = GroupIndexLayoutOf(lookups.generation).bytes;
  for (std::size_t at = 0; at + recordBytes <= bytes.size(); at += recordBytes) {
    const GroupIndexRecord entry = DecodeGroupIndexRecord(bytes.subspan(at, recordBytes), lookups.generation);
    if (entry.groupNumber == group) return entry.groupName;
  }
  return {};
}

std::vector<uint8_t> ListedGroups(AllfixLookups& lookups) {
  if (!lookups.groups) lookups.groups = ReadSnapshot(lookups, "GRPFILE.IDX");
  const Bytes bytes(lookups.groups->bytes);
  const std::size_t recordBytes = GroupIndexLayoutOf(lookups.generation).bytes;
  std::array<bool, 256> listed{};
  for (std::size_t at = 0; at + recordBytes <= bytes.size(); at += recordBytes) {
    listed[DecodeGroupIndexRecord(bytes.subspan(at, recordBytes), lookups.generation).groupNumber] = true;
  }
  std::vector<uint8_t> groups;
  for (std::size_t group = 0; group < listed.size(); ++group) {
    if (listed[group]) groups.push_back(static_cast<uint8_t>(group));
  }
  return groups;
}

bool AreaInGroup(AllfixLookups& lookups, int16_t group, std::string_view areaName) {
  const AreaTable& table = AreaTableOf(lookups);
  return group >= 0 && group <= 255 && AreaListed(table, static_cast<uint8_t>(group), areaName);
}

bool AreaInGroupAnyCase(AllfixLookups& lookups, int16_t group, std::string_view areaName) {
  const AreaTable& table = AreaTableOf(lookups);
  return group >= 0 && group <= 255 && AreaListedAnyCase(table, static_cast<uint8_t>(group), areaName);
}

void PrefetchAreaInGroup(const AllfixLookups& lookups, int16_t group, std::string_view areaName) {
  if (lookups.areas && group >= 0 && group <= 255) PrefetchArea(*lookups.areas, static_cast<uint8_t>(group), areaName);
}

CountedString LookupSysopName(AllfixLookups& lookups, NodeAddress address) {
  if (!lookups.nodes) lookups.nodes = MakeNodeFileSnapshot(ReadSnapshot(lookups, "NODEFILE.FIX"));
  if (lookups.nodes->file.present) {
    std::optional<CountedString> name = SearchNodeFile(lookups, address);
    if (name && *name != kUnknownSysop) return *name;
  }
  if (!lookups.setup) {
    lookups.setup = LoadSetupImage(lookups, ReadSnapshot(lookups, "SETUP.FIX", kSetupImageBytes));
  }
  if (const std::optional<SetupImage>& image = *lookups.setup) {
    for (NodeAddress aka : image->akaTable) {
      if (SameAddress(address, aka)) return image->sysopName;
    }
  }
  return CountedString(kUnknownSysop);
}

}  // namespace welkor
