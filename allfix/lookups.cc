#include "allfix/lookups.h"

#include <algorithm>
#include <optional>
#include <string_view>

#include "allfix/records.h"
#include "host/files.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

constexpr std::string_view kUnknownSysop = "Unknown";

// GRPFILE.IDX and FAREAS.IDX are read in blocks of about this size.
constexpr std::size_t kReadBlockBytes = 64 * 1024;

std::optional<InputFile> OpenAllfixFile(const AllfixLookups& lookups, std::string_view name) {
  std::string path = lookups.allfixPath;
  path += name;
  return InputFile::Open(path);
}

// Reads until `count` bytes came or the file ends; gives how many came.
std::size_t ReadUpTo(InputFile& file, uint8_t* into, std::size_t count) {
  std::size_t total = 0;
  while (total < count) {
    std::size_t got = file.Read(into + total, count - total);
    if (got == 0) break;
    total += got;
  }
  return total;
}

// Calls visit(record) for each whole record of `recordBytes` bytes, in file
// order, until it returns false or no whole record is left. A trailing
// partial record is never visited. The file is read in large blocks, none
// past the length it had when it was opened.
template <typename Visit>
void ForEachWholeRecord(InputFile& file, std::size_t recordBytes, std::vector<uint8_t>& buffer,
                        Visit visit) {
  buffer.resize(std::max<std::size_t>(1, kReadBlockBytes / recordBytes) * recordBytes);
  for (int64_t remaining = file.Size(); remaining > 0;) {
    std::size_t want = static_cast<std::size_t>(
        std::min(remaining, static_cast<int64_t>(buffer.size())));
    std::size_t got = ReadUpTo(file, buffer.data(), want);
    remaining -= static_cast<int64_t>(got);
    // Only the last block can end inside a record.
    Bytes block(buffer.data(), got - got % recordBytes);
    for (std::size_t at = 0; at < block.size(); at += recordBytes) {
      if (!visit(block.subspan(at, recordBytes))) return;
    }
    if (got < want) return;  // the file got shorter
  }
}

}  // namespace

CountedString LookupGroupName(AllfixLookups& lookups, int16_t group) {
  CountedString result;
  std::optional<InputFile> file = OpenAllfixFile(lookups, "GRPFILE.IDX");
  if (!file) return result;
  const GroupIndexLayout& layout = GroupIndexLayoutOf(lookups.generation);
  ForEachWholeRecord(*file, layout.bytes, lookups.readBuffer, [&](Bytes record) {
    const GroupIndexRecord entry = DecodeGroupIndexRecord(record, lookups.generation);
    if (entry.groupNumber != group) return true;
    result = entry.groupName;
    return false;
  });
  return result;
}

bool AreaInGroup(AllfixLookups& lookups, int16_t group, const CountedString& areaName) {
  std::optional<InputFile> file = OpenAllfixFile(lookups, "FAREAS.IDX");
  if (!file) return false;
  const AreaIndexLayout& layout = AreaIndexLayoutOf(lookups.generation);
  bool found = false;
  // Runs for every record of the file for every entry of the scan: the two
  // fields are read in place rather than decoded into a record with its own
  // copy of the tag.
  ForEachWholeRecord(*file, layout.bytes, lookups.readBuffer, [&](Bytes record) {
    if (found || ReadU8(record, layout.groupNumber) != group) return true;
    std::string_view tag = ReadText(record, layout.areaName);
    // Only a tag of the same length can match; upper-case only those.
    if (tag.size() == areaName.size() && UpperCopy(CountedString(tag)) == areaName) found = true;
    return true;  // the whole file is always read
  });
  return found;
}

CountedString LookupSysopName(AllfixLookups& lookups, NodeAddress address) {
  CountedString result(kUnknownSysop);
  if (std::optional<InputFile> nodes = OpenAllfixFile(lookups, "NODEFILE.FIX")) {
    const int64_t fileSize = nodes->Size();
    int64_t position = 0;
    // The first block is compared before the end of the file is tested, so
    // an empty file still compares the buffer as it stands.
    for (;;) {
      std::size_t got = ReadUpTo(*nodes, lookups.nodeBuffer.data(), kNodeRecordBytes);
      position += static_cast<int64_t>(got);
      const NodeConfigRecord node = DecodeNodeConfigRecord(lookups.nodeBuffer);
      if (SameAddress(address, node.address)) {
        result = node.sysopName;
        break;
      }
      if (got < kNodeRecordBytes || position >= fileSize) break;
    }
  }
  if (result != kUnknownSysop) return result;

  std::optional<InputFile> setup = OpenAllfixFile(lookups, "SETUP.FIX");
  if (!setup) return result;
  lookups.setupBuffer.resize(kSetupImageBytes);
  ReadUpTo(*setup, lookups.setupBuffer.data(), kSetupImageBytes);
  setup.reset();
  SetupImage image = DecodeSetupImage(lookups.setupBuffer, lookups.generation);
  for (NodeAddress aka : image.akaTable) {
    if (SameAddress(address, aka)) return image.sysopName;
  }
  return result;
}

}  // namespace welkor
