/*
 * Decodes Allfix's fixed-size records field by field. Each decoder limits the span to one record,
 * then reads at the offsets of the layout, which depends on the generation except for the
 * statistics index and node records. Whole statistics records take the inline decoder instead.
 */
#include "allfix/records.h"

#include <algorithm>

namespace welkor {
namespace {

// The front of `bytes` that belongs to a record of `recordBytes` bytes.
Bytes OneRecord(Bytes bytes, std::size_t recordBytes) {
  // The smaller size is taken because first() must not be asked for more than the span holds; a
  // short record stays short.
  return bytes.first(std::min(bytes.size(), recordBytes));
}

// Copies the text, so the decoded record may outlive the bytes it came from.
std::string TextOf(Bytes record, TextField field) {
  return std::string(ReadText(record, field));
}

}  // namespace

DateTimeParts UnpackDosDateTime(DosDateTime value) {
  DateTimeParts parts;
  // Seconds are stored halved, so raw 30 and 31 give 60 and 62. As a whole, 0x58A10000 unpacks to
  // 2024-05-01 00:00:00: year 44 + 1980, month 5, day 1.
  parts.second = static_cast<uint16_t>((value & 0x1F) * 2);
  parts.minute = static_cast<uint16_t>(value >> 5 & 0x3F);
  parts.hour = static_cast<uint16_t>(value >> 11 & 0x1F);
  parts.day = static_cast<uint16_t>(value >> 16 & 0x1F);
  parts.month = static_cast<uint16_t>(value >> 21 & 0x0F);
  parts.year = static_cast<uint16_t>(1980 + (value >> 25 & 0x7F));
  return parts;
}

NodeAddress DecodeNodeAddress(Bytes bytes, std::size_t offset) {
  return {ReadU16(bytes, offset), ReadU16(bytes, offset + 2), ReadU16(bytes, offset + 4),
          ReadU16(bytes, offset + 6)};
}

StatIndexRecord DecodeStatIndexRecord(Bytes bytes) {
  Bytes record = OneRecord(bytes, kStatIndexRecordBytes);
  return {ReadI32(record, kStatIndexDataPosition)};
}

StatRecordView DecodeStatRecordView(Bytes bytes, FormatGeneration generation) {
  const StatRecordLayout& layout = StatRecordLayoutOf(generation);
  // A whole record, as the scan has every one: each field loaded once.
  if (bytes.size() >= layout.bytes) return DecodeWholeStatRecord(bytes.data(), layout);
  // Only a record cut short gets here; DecodeWholeStatRecord checks no bounds and would read past
  // its end.
  StatRecordView decoded;
  Bytes record = OneRecord(bytes, layout.bytes);
  decoded.areaName = ReadText(record, layout.areaName);
  decoded.received = ReadU32(record, layout.received);
  decoded.fileName = ReadText(record, layout.fileName);
  decoded.size = ReadI32(record, layout.size);
  decoded.sender = DecodeNodeAddress(record, layout.sender);
  return decoded;
}

GroupIndexRecord DecodeGroupIndexRecord(Bytes bytes, FormatGeneration generation) {
  const GroupIndexLayout& layout = GroupIndexLayoutOf(generation);
  Bytes record = OneRecord(bytes, layout.bytes);
  return {ReadU8(record, layout.groupNumber), TextOf(record, layout.groupName)};
}

NodeConfigRecord DecodeNodeConfigRecord(Bytes bytes) {
  Bytes record = OneRecord(bytes, kNodeRecordBytes);
  return {DecodeNodeAddress(record, kNodeAddress), TextOf(record, kNodeSysopName)};
}

SetupImage DecodeSetupImage(Bytes bytes, FormatGeneration generation) {
  const SetupImageLayout& layout = SetupImageLayoutOf(generation);
  Bytes image = OneRecord(bytes, kSetupImageBytes);
  SetupImage decoded;
  decoded.sysopName = TextOf(image, layout.sysopName);
  for (std::size_t i = 0; i < kAkaCount; ++i) {
    // Entries beyond the end of a short image come out as 0:0/0.0, just like unused ones: with 8
    // bytes left from akaTable on, only entry 0 is filled.
    decoded.akaTable[i] = DecodeNodeAddress(image, layout.akaTable + i * kNodeAddressBytes);
  }
  return decoded;
}

}  // namespace welkor
