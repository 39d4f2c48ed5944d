#pragma once
// The on-disk layouts of the six Allfix files Welkor reads, in both
// generations, and the byte reader the decoders use.
//
// Rules common to all six files:
// - Integers are little-endian; widths and signedness are given per field.
// - Text is code page 437. A counted text field of capacity N takes N + 1
//   bytes: the length L, then L characters; the bytes after them up to the
//   end of the field are Allfix's. A length byte larger than N is read as N:
//   a text never runs past its field.
// - Byte ranges marked (Allfix's) are not interpreted here.
// - Nothing is a header: records lie back to back from byte 0, and no
//   signature, version or checksum identifies a file or its generation.
//
// NodeAddress, 8 bytes wherever it appears:
//   0  u16 zone    2  u16 net    4  u16 node    6  u16 point
//
// DosDateTime, one u32 (low 16 bits the time, high 16 bits the date):
//   bits 0-4 seconds / 2, 5-10 minutes, 11-15 hours,
//   bits 16-20 day, 21-24 month, 25-31 years since 1980.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "allfix/generation.h"

namespace welkor {

using Bytes = std::span<const uint8_t>;

// A counted text field: the length byte at `offset`, the characters after it.
struct TextField {
  std::size_t offset;
  std::size_t capacity;
  constexpr std::size_t End() const { return offset + 1 + capacity; }
};

// The six files' names, as Allfix writes them; DOS finds them in any
// letter case.
inline constexpr std::string_view kStatIndexFile = "STATFILE.IDX";
inline constexpr std::string_view kStatDataFile = "STATFILE.FIX";
inline constexpr std::string_view kAreaIndexFile = "FAREAS.IDX";
inline constexpr std::string_view kGroupIndexFile = "GRPFILE.IDX";
inline constexpr std::string_view kNodeConfigFile = "NODEFILE.FIX";
inline constexpr std::string_view kSetupFile = "SETUP.FIX";

inline constexpr std::size_t kNodeAddressBytes = 8;

// STATFILE.IDX: StatIndexRecord, 8 bytes in both generations, one per
// statistics entry, in file order.
//   0  4  (Allfix's)
//   4  4  dataPosition  i32, byte offset of the entry's StatRecord in STATFILE.FIX
inline constexpr std::size_t kStatIndexRecordBytes = 8;
inline constexpr std::size_t kStatIndexDataPosition = 4;

// STATFILE.FIX: StatRecord, read one at a time at the position an index
// entry gives. The generations differ only in the capacity of areaName.
//   Pre500  V500   size
//        0     0   13/41  areaName  text, capacity 12 / 40
//       13    41   4      received  DosDateTime
//       17    45   13     fileName  text, capacity 12
//       30    58   4      size      i32, bytes
//       34    62   4      (Allfix's)
//       38    66   8      sender    NodeAddress
//       46    74   2      (Allfix's)
//       48    76          record size
struct StatRecordLayout {
  std::size_t bytes;
  TextField areaName;
  std::size_t received;
  TextField fileName;
  std::size_t size;
  std::size_t sender;
};
inline constexpr StatRecordLayout kStatRecordPre500{48, {0, 12}, 13, {17, 12}, 30, 38};
inline constexpr StatRecordLayout kStatRecordV500{76, {0, 40}, 41, {45, 12}, 58, 66};

// FAREAS.IDX: AreaIndexRecord, back to back from byte 0.
//   Pre500  V500   size
//        0     0   13/41  areaName     text, capacity 12 / 40
//       13    41   1      groupNumber  u8
//       14    42   2      (Allfix's)
//       16    44          record size
struct AreaIndexLayout {
  std::size_t bytes;
  TextField areaName;
  std::size_t groupNumber;
};
inline constexpr AreaIndexLayout kAreaIndexPre500{16, {0, 12}, 13};
inline constexpr AreaIndexLayout kAreaIndexV500{44, {0, 40}, 41};

// GRPFILE.IDX: GroupIndexRecord, back to back from byte 0. The name fills
// the rest of the record.
//   Pre500  V500   size
//        0     0   1      groupNumber  u8
//        1     1   13/41  (Allfix's)
//       14    42   28/29  groupName    text, capacity 27 / 28
//       42    71          record size
struct GroupIndexLayout {
  std::size_t bytes;
  std::size_t groupNumber;
  TextField groupName;
};
inline constexpr GroupIndexLayout kGroupIndexPre500{42, 0, {14, 27}};
inline constexpr GroupIndexLayout kGroupIndexV500{71, 0, {42, 28}};

// NODEFILE.FIX: NodeConfigRecord, 388 bytes in both generations, back to
// back from byte 0. A sysop name of up to 255 characters still ends inside
// the record (at offset 263 at most).
//   0    8    address    NodeAddress
//   8    1+L  sysopName  text, capacity 255
//   ...  to 387  (Allfix's)
inline constexpr std::size_t kNodeRecordBytes = 388;
inline constexpr std::size_t kNodeAddress = 0;
inline constexpr TextField kNodeSysopName{8, 255};

// SETUP.FIX: only its first 17884 bytes, the SetupImage, are read, in one
// read; the same size in both generations.
//   Pre500  V500   size
//        0     0   1099   (Allfix's)
//     1099  1099   1+L    sysopName  text, capacity 255
//      ...   ...          (Allfix's), up to the AKA table
//     9477 17104   328    akaTable   41 x NodeAddress, entries 0 to 40
//     9805 17432          (Allfix's), to 17883
//    17884 17884          image size
inline constexpr std::size_t kSetupImageBytes = 17884;
inline constexpr std::size_t kAkaCount = 41;
struct SetupImageLayout {
  TextField sysopName;
  std::size_t akaTable;
};
inline constexpr SetupImageLayout kSetupImagePre500{{1099, 255}, 9477};
inline constexpr SetupImageLayout kSetupImageV500{{1099, 255}, 17104};

constexpr const StatRecordLayout& StatRecordLayoutOf(FormatGeneration generation) {
  return generation == FormatGeneration::V500 ? kStatRecordV500 : kStatRecordPre500;
}
constexpr const AreaIndexLayout& AreaIndexLayoutOf(FormatGeneration generation) {
  return generation == FormatGeneration::V500 ? kAreaIndexV500 : kAreaIndexPre500;
}
constexpr const GroupIndexLayout& GroupIndexLayoutOf(FormatGeneration generation) {
  return generation == FormatGeneration::V500 ? kGroupIndexV500 : kGroupIndexPre500;
}
constexpr const SetupImageLayout& SetupImageLayoutOf(FormatGeneration generation) {
  return generation == FormatGeneration::V500 ? kSetupImageV500 : kSetupImagePre500;
}

// The byte reader. Offsets are from the start of `bytes`; a byte beyond the
// end of `bytes` reads as 0, so no read ever leaves the given span.
constexpr uint8_t ReadU8(Bytes bytes, std::size_t offset) {
  return offset < bytes.size() ? bytes[offset] : uint8_t{0};
}
constexpr uint16_t ReadU16(Bytes bytes, std::size_t offset) {
  return static_cast<uint16_t>(ReadU8(bytes, offset) | ReadU8(bytes, offset + 1) << 8);
}
constexpr uint32_t ReadU32(Bytes bytes, std::size_t offset) {
  return uint32_t{ReadU16(bytes, offset)} | uint32_t{ReadU16(bytes, offset + 2)} << 16;
}
constexpr int32_t ReadI32(Bytes bytes, std::size_t offset) {
  return static_cast<int32_t>(ReadU32(bytes, offset));  // two's complement
}
// The characters of a counted text field: the length byte, cut at the
// field's capacity and at the end of `bytes`. A view into `bytes`.
inline std::string_view ReadText(Bytes bytes, TextField field) {
  if (field.offset >= bytes.size()) return {};
  std::size_t length = bytes[field.offset];
  if (length > field.capacity) length = field.capacity;
  std::size_t available = bytes.size() - field.offset - 1;
  if (length > available) length = available;
  return {reinterpret_cast<const char*>(bytes.data() + field.offset + 1), length};
}

// The layouts are consistent: fields lie in order inside their records.
static_assert(kStatRecordPre500.areaName.End() == kStatRecordPre500.received);
static_assert(kStatRecordV500.areaName.End() == kStatRecordV500.received);
static_assert(kStatRecordPre500.received + 4 == kStatRecordPre500.fileName.offset);
static_assert(kStatRecordV500.received + 4 == kStatRecordV500.fileName.offset);
static_assert(kStatRecordPre500.fileName.End() == kStatRecordPre500.size);
static_assert(kStatRecordV500.fileName.End() == kStatRecordV500.size);
static_assert(kStatRecordPre500.sender + kNodeAddressBytes + 2 == kStatRecordPre500.bytes);
static_assert(kStatRecordV500.sender + kNodeAddressBytes + 2 == kStatRecordV500.bytes);
static_assert(kStatRecordV500.bytes - kStatRecordPre500.bytes == 28);
static_assert(kAreaIndexPre500.areaName.End() == kAreaIndexPre500.groupNumber);
static_assert(kAreaIndexV500.areaName.End() == kAreaIndexV500.groupNumber);
static_assert(kGroupIndexPre500.groupName.End() == kGroupIndexPre500.bytes);
static_assert(kGroupIndexV500.groupName.End() == kGroupIndexV500.bytes);
static_assert(kNodeSysopName.End() <= kNodeRecordBytes);
static_assert(kSetupImagePre500.sysopName.End() <= kSetupImagePre500.akaTable);
static_assert(kSetupImagePre500.akaTable + kAkaCount * kNodeAddressBytes == 9805);
static_assert(kSetupImageV500.akaTable + kAkaCount * kNodeAddressBytes == 17432);
static_assert(17432 <= kSetupImageBytes);

}  // namespace welkor
