#pragma once
// Decoded Allfix records, and the decoders that turn the exact bytes of one
// record into them. The byte layouts of both generations are stated in
// allfix/layout.h. Decoders never convert, trim or case-fold a field.

#include <array>
#include <cstdint>
#include <string_view>

#include "allfix/generation.h"
#include "allfix/layout.h"
#include "textutil/text_capacity.h"
#include "textutil/node_address.h"

namespace welkor {

// The packed date and time of a statistics entry (layout in allfix/layout.h).
using DosDateTime = uint32_t;

// A DosDateTime unpacked without any range check: month 0 or 13 to 15, day 0
// and hour 24 to 31 come out as they are.
struct DateTimeParts {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
DateTimeParts UnpackDosDateTime(DosDateTime value);

struct StatIndexRecord {
  int32_t dataPosition = 0;  // byte offset of the StatRecord in STATFILE.FIX
};

// StatRecord and AreaIndexRecord, whole copies, are decoded for the tests
// (allfix/testing/whole_records.h): the run reads them in place.
struct StatRecord {
  std::string areaName;  // at most 12 (Pre500) or 40 (V500) characters
  DosDateTime received = 0;
  std::string fileName;  // at most 12 characters
  int32_t size = 0;
  NodeAddress sender;
};

// A StatRecord read in place: its texts are views into the record's bytes.
struct StatRecordView {
  std::string_view areaName;
  DosDateTime received = 0;
  std::string_view fileName;
  int32_t size = 0;
  NodeAddress sender;
};

struct AreaIndexRecord {
  std::string areaName;  // at most 12 (Pre500) or 40 (V500) characters
  uint8_t groupNumber = 0;
};

struct GroupIndexRecord {
  uint8_t groupNumber = 0;
  std::string groupName;  // at most 27 (Pre500) or 28 (V500) characters
};

struct NodeConfigRecord {
  NodeAddress address;
  std::string sysopName;  // at most 255 characters
};

struct SetupImage {
  std::string sysopName;  // at most 255 characters
  std::array<NodeAddress, kAkaCount> akaTable{};
};

// Each decoder takes one record's bytes as they lie in the file (the
// generation's record size, see layout.h). Bytes missing from a shorter span
// read as 0; bytes beyond the record are not looked at. A length byte larger
// than its field's capacity gives a text cut at the field's capacity.
NodeAddress DecodeNodeAddress(Bytes bytes, std::size_t offset);
StatIndexRecord DecodeStatIndexRecord(Bytes bytes);
// The same fields without a copy; valid as long as `bytes`.
StatRecordView DecodeStatRecordView(Bytes bytes, FormatGeneration generation);

namespace stat_record {
inline uint16_t LoadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
inline uint32_t LoadU32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}
inline std::string_view LoadText(const uint8_t* record, TextField field) {
  const std::size_t length = record[field.offset] < field.capacity ? record[field.offset] : field.capacity;
  return {reinterpret_cast<const char*>(record + field.offset + 1), length};
}
}  // namespace stat_record

// DecodeStatRecordView of a whole record (`at` holds layout.bytes bytes),
// each field loaded once; inline, for a scan that knows its layout.
inline StatRecordView DecodeWholeStatRecord(const uint8_t* at, const StatRecordLayout& layout) {
  using namespace stat_record;
  StatRecordView decoded;
  decoded.areaName = LoadText(at, layout.areaName);
  decoded.received = LoadU32(at + layout.received);
  decoded.fileName = LoadText(at, layout.fileName);
  decoded.size = static_cast<int32_t>(LoadU32(at + layout.size));
  decoded.sender = {LoadU16(at + layout.sender), LoadU16(at + layout.sender + 2), LoadU16(at + layout.sender + 4),
                    LoadU16(at + layout.sender + 6)};
  return decoded;
}
GroupIndexRecord DecodeGroupIndexRecord(Bytes bytes, FormatGeneration generation);
NodeConfigRecord DecodeNodeConfigRecord(Bytes bytes);
SetupImage DecodeSetupImage(Bytes bytes, FormatGeneration generation);

}  // namespace welkor
