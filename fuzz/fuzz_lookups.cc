// The three lookups over Allfix files made of any bytes, asked a series of
// questions, against a plain reading of the same bytes record by record.
//
// Input: the questions piece, then GRPFILE.IDX, FAREAS.IDX, NODEFILE.FIX and
// SETUP.FIX, separated by kPieceSeparator. The questions piece starts with a
// flag byte: bit 0 V500 layouts, bit 1 the SETUP.FIX piece is compact
// (run_case.h), bits 2-5 which of the four files exist. Then questions, each
// an operation byte (modulo 7) and its operands:
//   0 group g (i16)                 the name of group g
//   1 k                             the name of the group of GRPFILE.IDX record k
//   2 group g (i16), length n, n bytes   whether that area is in group g
//   3 k, d                          area record k's tag upper-cased, in its own
//                                   group (d = 0) or in group d - 1
//   4 k                             the sysop of NODEFILE.FIX record k's address
//   5 k                             the sysop of SETUP.FIX's AKA k (of 41)
//   6 address (4 x u16)             the sysop of that address
// Missing operand bytes read as 0.
//
// The plain reading is the lookups' contract: the first GRPFILE.IDX record of
// the group gives its name; any FAREAS.IDX record of the group whose tag,
// upper-cased, equals the asked text; NODEFILE.FIX read 388 bytes at a time
// into the node buffer, the first block compared even in an empty file, a
// partial block over the front of what the buffer holds, a name of exactly
// "Unknown" as no name; then SETUP.FIX's first 17884 bytes over a zeroed
// buffer, AKAs 0 to 40. Answers and the node buffer after every question
// must agree, and so must the setup buffer at the end.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "allfix/layout.h"
#include "allfix/lookups.h"
#include "allfix/records.h"
#include "allfix/testing/whole_records.h"
#include "files/name_cache.h"
#include "files/testing/memory_file_system.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_case.h"
#include "textutil/strings.h"

namespace welkor::fuzz {
namespace {

// One of Allfix's files: whether it exists, and its bytes.
struct FileSnapshot {
  bool present = false;
  std::vector<uint8_t> bytes;
};

struct Files {
  FormatGeneration generation = FormatGeneration::Pre500;
  std::array<FileSnapshot, 4> files;  // GRPFILE.IDX, FAREAS.IDX, NODEFILE.FIX, SETUP.FIX
  const FileSnapshot& groups() const { return files[0]; }
  const FileSnapshot& areas() const { return files[1]; }
  const FileSnapshot& nodes() const { return files[2]; }
  const FileSnapshot& setup() const { return files[3]; }
};

// The lookups as the contract reads the files, with buffers of their own.
struct PlainLookups {
  const Files& files;
  std::array<uint8_t, kNodeRecordBytes> nodeBuffer{};
  std::vector<uint8_t> setupBuffer = std::vector<uint8_t>(kSetupImageBytes, 0);

  std::string GroupName(int16_t group) const {
    const Bytes bytes(files.groups().bytes);
    const std::size_t size = GroupIndexLayoutOf(files.generation).bytes;
    for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
      const GroupIndexRecord record = DecodeGroupIndexRecord(bytes.subspan(at, size), files.generation);
      if (record.groupNumber == group) return record.groupName;
    }
    return {};
  }

  bool AreaInGroup(int16_t group, std::string_view areaName) const {
    const Bytes bytes(files.areas().bytes);
    const std::size_t size = AreaIndexLayoutOf(files.generation).bytes;
    bool found = false;
    for (std::size_t at = 0; at + size <= bytes.size(); at += size) {
      const AreaIndexRecord record = DecodeAreaIndexRecord(bytes.subspan(at, size), files.generation);
      if (record.groupNumber == group && UpperCopy(record.areaName) == areaName) found = true;
    }
    return found;
  }

  std::string SysopName(NodeAddress address) {
    std::string result = "Unknown";
    if (files.nodes().present) {
      const Bytes bytes(files.nodes().bytes);
      for (std::size_t position = 0;;) {
        const std::size_t got = std::min(kNodeRecordBytes, bytes.size() - position);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(position), got, nodeBuffer.begin());
        position += got;
        const NodeConfigRecord node = DecodeNodeConfigRecord(nodeBuffer);
        if (SameAddress(address, node.address)) {
          result = node.sysopName;
          break;
        }
        if (got < kNodeRecordBytes || position >= bytes.size()) break;
      }
    }
    if (result != "Unknown" || !files.setup().present) return result;
    std::copy_n(files.setup().bytes.begin(), std::min(kSetupImageBytes, files.setup().bytes.size()),
                setupBuffer.begin());
    const SetupImage image = DecodeSetupImage(setupBuffer, files.generation);
    for (NodeAddress aka : image.akaTable) {
      if (SameAddress(address, aka)) return image.sysopName;
    }
    return result;
  }
};

class Operands {
 public:
  explicit Operands(std::string_view bytes) : bytes_(bytes) {}
  bool Empty() const { return at_ >= bytes_.size(); }
  uint8_t U8() { return at_ < bytes_.size() ? static_cast<uint8_t>(bytes_[at_++]) : uint8_t{0}; }
  uint16_t U16() { return static_cast<uint16_t>(U8() | U8() << 8); }
  std::string_view Text(std::size_t length) {
    const std::string_view text = bytes_.substr(std::min(at_, bytes_.size()), length);
    at_ += text.size();
    return text;
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

// Record k (modulo their count) of a file of records, when it has one.
std::optional<Bytes> RecordOf(const FileSnapshot& file, std::size_t size, uint8_t k) {
  const std::size_t count = file.bytes.size() / size;
  if (count == 0) return std::nullopt;
  return Bytes(file.bytes).subspan(k % count * size, size);
}

void AskAll(std::string_view questions, const Files& files) {
  // The files in a file system in memory, read by the lookups as in a run.
  testing::MemoryFileSystem fs;
  fs.AddDirectory("/allfix");
  constexpr std::string_view kNames[] = {kGroupIndexFile, kAreaIndexFile, kNodeConfigFile, kSetupFile};
  for (std::size_t i = 0; i < files.files.size(); ++i) {
    const FileSnapshot& file = files.files[i];
    if (!file.present) continue;
    fs.AddFile("/allfix/" + std::string(kNames[i]),
               std::string_view(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size()));
  }
  NameCache names(fs);
  AllfixLookups lookups(names, "\\ALLFIX\\", files.generation);
  // SETUP.FIX is read at the first question that needs it (the plain
  // reading fills its buffer there too).
  PlainLookups plain{files};
  std::vector<uint8_t> setupFront(kSetupImageBytes, 0);  // where case 5 finds its AKAs
  if (files.setup().present) {
    std::copy_n(files.setup().bytes.begin(), std::min(kSetupImageBytes, files.setup().bytes.size()),
                setupFront.begin());
  }

  Operands operands(questions);
  auto askSysop = [&](NodeAddress address) {
    const FileResult<std::vector<std::string>> names = lookups.SysopNames(std::span<const NodeAddress>(&address, 1));
    Check(names && names->front() == plain.SysopName(address), "the sysop's name");
  };
  auto askArea = [&](int16_t group, std::string_view areaName) {
    Check(static_cast<bool>(lookups.ReadAreas(group)), "the areas of a group read");
    Check(lookups.AreaInGroup(group, areaName) == plain.AreaInGroup(group, areaName), "an area in a group");
    Check(lookups.AreaInGroupAnyCase(group, areaName) == plain.AreaInGroup(group, UpperCopy(std::string(areaName))),
          "an area in a group, asked in any letter case");
  };
  const std::size_t groupBytes = GroupIndexLayoutOf(files.generation).bytes;
  const AreaIndexLayout& area = AreaIndexLayoutOf(files.generation);
  for (int asked = 0; !operands.Empty() && asked < 64; ++asked) {
    switch (operands.U8() % 7) {
      case 0: {
        const auto group = static_cast<int16_t>(operands.U16());
        const FileResult<std::string> name = lookups.GroupName(group);
        Check(name && *name == plain.GroupName(group), "a group's name");
        break;
      }
      case 1: {
        if (const std::optional<Bytes> record = RecordOf(files.groups(), groupBytes, operands.U8())) {
          const int16_t group = DecodeGroupIndexRecord(*record, files.generation).groupNumber;
          const FileResult<std::string> name = lookups.GroupName(group);
          Check(name && *name == plain.GroupName(group), "a listed group's name");
        }
        break;
      }
      case 2: {
        const auto group = static_cast<int16_t>(operands.U16());
        askArea(group, operands.Text(operands.U8()));
        break;
      }
      case 3: {
        const std::optional<Bytes> record = RecordOf(files.areas(), area.bytes, operands.U8());
        const uint8_t groupChoice = operands.U8();
        if (!record) break;
        const AreaIndexRecord listed = DecodeAreaIndexRecord(*record, files.generation);
        const int16_t group = groupChoice == 0 ? listed.groupNumber : groupChoice - 1;
        askArea(group, UpperCopy(listed.areaName));
        askArea(group, std::string_view(listed.areaName));  // in its own letter case
        break;
      }
      case 4: {
        if (const std::optional<Bytes> record = RecordOf(files.nodes(), kNodeRecordBytes, operands.U8())) {
          askSysop(DecodeNodeAddress(*record, kNodeAddress));
        }
        break;
      }
      case 5: {
        const uint8_t k = operands.U8();
        askSysop(DecodeNodeAddress(setupFront,
                                   SetupImageLayoutOf(files.generation).akaTable + k % kAkaCount * kNodeAddressBytes));
        break;
      }
      default: {
        NodeAddress address;
        address.zone = operands.U16();
        address.net = operands.U16();
        address.node = operands.U16();
        address.point = operands.U16();
        askSysop(address);
        break;
      }
    }
  }
}

}  // namespace
}  // namespace welkor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace welkor;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string_view> pieces = fuzz::SplitPieces(input, 5);
  const uint8_t flags = pieces[0].empty() ? 0 : static_cast<uint8_t>(pieces[0][0]);
  fuzz::Files files;
  files.generation = (flags & 1) != 0 ? FormatGeneration::V500 : FormatGeneration::Pre500;
  for (std::size_t i = 0; i < files.files.size(); ++i) {
    std::string_view piece = i + 1 < pieces.size() ? pieces[i + 1] : std::string_view();
    files.files[i].present = (flags >> (2 + i) & 1) != 0;
    if (!files.files[i].present) continue;
    const std::string bytes = i == 3 ? fuzz::ExpandSetupPiece(piece, files.generation, (flags & 2) != 0)
                                     : std::string(piece);
    files.files[i].bytes.assign(bytes.begin(), bytes.end());
  }
  fuzz::AskAll(pieces[0].substr(std::min<std::size_t>(1, pieces[0].size())), files);
  return 0;
}
