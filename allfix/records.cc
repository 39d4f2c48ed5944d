#include "allfix/records.h"

#include <algorithm>

namespace welkor {
namespace {

// The front of `bytes` that belongs to a record of `recordBytes` bytes.
Bytes OneRecord(Bytes bytes, std::size_t recordBytes) {
  return bytes.first(std::min(bytes.size(), recordBytes));
}

std::string TextOf(Bytes record, TextField field) {
  return std::string(ReadText(record, field));
}

// Loads from a record known to be whole: no byte of it lies beyond the
// span, so none is checked.
uint16_t LoadU16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t LoadU32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}
std::string_view LoadText(const uint8_t* record, TextField field) {
  const std::size_t length = std::min<std::size_t>(record[field.offset], field.capacity);
  return {reinterpret_cast<const char*>(record + field.offset + 1), length};
}

}  // namespace

DateTimeParts UnpackDosDateTime(DosDateTime value) {
  DateTimeParts parts;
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
  StatRecordView decoded;
  if (bytes.size() >= layout.bytes) {
    // A whole record, as the scan has every one: each field loaded once.
    const uint8_t* at = bytes.data();
    decoded.areaName = LoadText(at, layout.areaName);
    decoded.received = LoadU32(at + layout.received);
    decoded.fileName = LoadText(at, layout.fileName);
    decoded.size = static_cast<int32_t>(LoadU32(at + layout.size));
    decoded.sender = {LoadU16(at + layout.sender), LoadU16(at + layout.sender + 2), LoadU16(at + layout.sender + 4),
                      LoadU16(at + layout.sender + 6)};
    return decoded;
  }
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
    decoded.akaTable[i] = DecodeNodeAddress(image, layout.akaTable + i * kNodeAddressBytes);
  }
  return decoded;
}

}  // namespace welkor
