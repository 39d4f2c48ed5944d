// Every record decoder, in both generations, over any bytes: the whole
// input, and every length of its front up to one record and a little more.
//
// Properties: no read outside the given bytes (the sanitizers watch); a text
// is the length byte's count of the bytes after it, cut at its field's
// capacity and at the end of the bytes, and a view decoded in place points
// into the given bytes; the copying decoder agrees with the view; a packed
// date unpacks into its bit fields' ranges.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "allfix/layout.h"
#include "allfix/records.h"
#include "allfix/testing/whole_records.h"
#include "fuzz/fuzz_check.h"

namespace welkor::fuzz {
namespace {

// The text `field` holds in `bytes`, by the layout's rule.
void CheckText(Bytes bytes, TextField field, std::string_view text) {
  std::size_t length = 0;
  if (field.offset < bytes.size()) {
    length = std::min<std::size_t>({bytes[field.offset], field.capacity, bytes.size() - field.offset - 1});
  }
  Check(text.size() == length, "a text's length is its length byte, cut at its field and the bytes");
  Check(length == 0 || std::memcmp(text.data(), bytes.data() + field.offset + 1, length) == 0,
        "a text's characters are the bytes after its length byte");
}

bool Inside(Bytes bytes, std::string_view view) {
  const auto* begin = reinterpret_cast<const char*>(bytes.data());
  return view.empty() || (view.data() >= begin && view.data() + view.size() <= begin + bytes.size());
}

void CheckDate(DosDateTime value) {
  const DateTimeParts parts = UnpackDosDateTime(value);
  Check(parts.second <= 62 && parts.second % 2 == 0 && parts.minute <= 63 && parts.hour <= 31 && parts.day <= 31 &&
            parts.month <= 15 && parts.year >= 1980 && parts.year <= 2107,
        "a packed date unpacks into its fields' ranges");
}

void DecodeAll(Bytes bytes, FormatGeneration generation) {
  // The decoders see only the front of the bytes that belongs to one record.
  const StatRecordLayout& stat = StatRecordLayoutOf(generation);
  const Bytes statRecord = bytes.first(std::min(bytes.size(), stat.bytes));
  const StatRecordView view = DecodeStatRecordView(bytes, generation);
  Check(Inside(statRecord, view.areaName) && Inside(statRecord, view.fileName), "a view points into its record");
  CheckText(statRecord, stat.areaName, view.areaName);
  CheckText(statRecord, stat.fileName, view.fileName);
  CheckDate(view.received);
  const StatRecord copy = DecodeStatRecord(bytes, generation);
  Check(copy.areaName == view.areaName && copy.fileName == view.fileName && copy.received == view.received &&
            copy.size == view.size && SameAddress(copy.sender, view.sender),
        "the copying decoder agrees with the view");

  const AreaIndexLayout& area = AreaIndexLayoutOf(generation);
  const AreaIndexRecord areaRecord = DecodeAreaIndexRecord(bytes, generation);
  CheckText(bytes.first(std::min(bytes.size(), area.bytes)), area.areaName, areaRecord.areaName);

  const GroupIndexLayout& group = GroupIndexLayoutOf(generation);
  const GroupIndexRecord groupRecord = DecodeGroupIndexRecord(bytes, generation);
  CheckText(bytes.first(std::min(bytes.size(), group.bytes)), group.groupName, groupRecord.groupName);

  const NodeConfigRecord node = DecodeNodeConfigRecord(bytes);
  CheckText(bytes.first(std::min(bytes.size(), kNodeRecordBytes)), kNodeSysopName, node.sysopName);
  Check(SameAddress(node.address, DecodeNodeAddress(bytes, kNodeAddress)), "a node's address is its first 8 bytes");

  const SetupImage setup = DecodeSetupImage(bytes, generation);
  CheckText(bytes.first(std::min(bytes.size(), kSetupImageBytes)), SetupImageLayoutOf(generation).sysopName,
            setup.sysopName);

  const StatIndexRecord index = DecodeStatIndexRecord(bytes);
  Check(index.dataPosition == ReadI32(bytes.first(std::min(bytes.size(), kStatIndexRecordBytes)), 4),
        "an index entry's position is its second four bytes");
}

}  // namespace
}  // namespace welkor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace welkor;
  const Bytes input(data, size);
  for (FormatGeneration generation : {FormatGeneration::Pre500, FormatGeneration::V500}) {
    fuzz::DecodeAll(input, generation);
    // Shorter spans, each in a buffer of its own so that the sanitizer sees a
    // read one byte too far: every length up to the longest record of the
    // statistics and index files, and around the node record's.
    std::vector<std::size_t> lengths;
    for (std::size_t length = 0; length <= kStatRecordV500.bytes + 1; ++length) lengths.push_back(length);
    lengths.insert(lengths.end(), {kNodeRecordBytes - 1, kNodeRecordBytes, kNodeRecordBytes + 1});
    for (std::size_t length : lengths) {
      if (length > size) break;
      const std::vector<uint8_t> front(data, data + length);
      fuzz::DecodeAll(Bytes(front.data(), front.size()), generation);
    }
  }
  return 0;
}
