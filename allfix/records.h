#pragma once
// Decoded Allfix records, and the decoders that turn the exact bytes of one
// record into them. The byte layouts of both generations are stated in
// allfix/layout.h. Decoders never read outside the bytes they are given and
// never convert, trim or case-fold a field.

#include <cstdint>
#include <span>

#include "allfix/generation.h"
#include "textutil/counted_string.h"
#include "textutil/node_address.h"

namespace welkor {

using Bytes = std::span<const uint8_t>;

// The packed date and time of a statistics entry, unpacked without any range
// check (month 0 and day 0 come out as they are).
struct DateTimeParts {
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};
DateTimeParts UnpackDosDateTime(uint32_t value);

struct StatIndexRecord {
  int32_t dataPosition = 0;  // byte offset of the StatRecord in STATFILE.FIX
};

struct StatRecord {
  CountedString areaName;
  uint32_t received = 0;  // DosDateTime
  CountedString fileName;
  int32_t size = 0;
  NodeAddress sender;
};

struct AreaIndexRecord {
  CountedString areaName;
  uint8_t groupNumber = 0;
};

struct GroupIndexRecord {
  uint8_t groupNumber = 0;
  CountedString groupName;
};

struct NodeConfigRecord {
  NodeAddress address;
  CountedString sysopName;
};

struct SetupImage {
  CountedString sysopName;
  NodeAddress akaTable[41];
};

// Each decoder expects exactly one record's bytes (the generation's record
// size, see layout.h); a shorter span is a programming error guarded by the
// caller. A length byte larger than its field's capacity is cut at the field.
StatIndexRecord DecodeStatIndexRecord(Bytes bytes);
StatRecord DecodeStatRecord(Bytes bytes, FormatGeneration generation);
AreaIndexRecord DecodeAreaIndexRecord(Bytes bytes, FormatGeneration generation);
GroupIndexRecord DecodeGroupIndexRecord(Bytes bytes, FormatGeneration generation);
NodeConfigRecord DecodeNodeConfigRecord(Bytes bytes);
SetupImage DecodeSetupImage(Bytes bytes, FormatGeneration generation);

}  // namespace welkor
