/*
 * Turns an AllfixData into the bytes of the six Allfix files and puts them into a host directory
 * or a MemoryFileSystem. AllfixFileBytes picks the builder for a file; the builders append records
 * to one string through RecordWriter, which lays down filler first and then overwrites the fields
 * at the offsets of the generation's layout. WriteAllfixDirectory and AddAllfixDirectory both take
 * their content from AllfixFileBytes, so they give the same bytes. The Encode functions share the
 * Append functions with the file builders, so a single encoded record equals the one in the file.
 */
#include "allfix/testing/allfix_writer.h"

#include <algorithm>
#include <fstream>

namespace welkor::testing {
namespace {

// Appends one record of `bytes` filler bytes; the Put functions then write
// fields at offsets from the record's start.
class RecordWriter {
 public:
  // start_ is taken before the append, so it marks the new record's first byte. Being an index and
  // not a pointer, it stays right when the string reallocates. Offsets passed to the Put functions
  // must lie within the record.
  RecordWriter(std::string& out, std::size_t bytes, uint8_t filler)
      : out_(out), start_(out.size()) {
    out.append(bytes, static_cast<char>(filler));
  }
  void PutU8(std::size_t offset, uint8_t value) { out_[start_ + offset] = static_cast<char>(value); }
  // Shifting puts the low byte first whatever the host's byte order: 0x1234 becomes 34 12.
  void PutU16(std::size_t offset, uint16_t value) {
    PutU8(offset, static_cast<uint8_t>(value));
    PutU8(offset + 1, static_cast<uint8_t>(value >> 8));
  }
  void PutU32(std::size_t offset, uint32_t value) {
    PutU16(offset, static_cast<uint16_t>(value));
    PutU16(offset + 2, static_cast<uint16_t>(value >> 16));
  }
  void PutAddress(std::size_t offset, NodeAddress address) {
    PutU16(offset, address.zone);
    PutU16(offset + 2, address.net);
    PutU16(offset + 4, address.node);
    PutU16(offset + 6, address.point);
  }
  // The length byte sits at the field's offset, the characters right after it. A 300-character
  // text in a 12-byte field counts as 255, of which 12 are written; the length byte is then 255
  // with oversizedLengths and 12 without. A shorter text leaves the filler behind it in place.
  void PutText(TextField field, std::string_view text, bool oversizedLengths) {
    std::size_t length = std::min<std::size_t>(text.size(), 255);
    std::size_t written = std::min(length, field.capacity);
    PutU8(field.offset, static_cast<uint8_t>(oversizedLengths ? length : written));
    std::copy_n(text.data(), written, out_.begin() + static_cast<std::ptrdiff_t>(start_ + field.offset + 1));
  }

 private:
  std::string& out_;
  std::size_t start_;
};

void AppendStatRecord(std::string& out, const StatEntry& entry, const WriterOptions& options) {
  const StatRecordLayout& layout = StatRecordLayoutOf(options.generation);
  RecordWriter record(out, layout.bytes, options.filler);
  record.PutText(layout.areaName, entry.area, options.oversizedLengths);
  record.PutU32(layout.received, entry.received);
  record.PutText(layout.fileName, entry.fileName, options.oversizedLengths);
  // The conversion keeps the bits of a negative size: -1 is written as four FF bytes.
  record.PutU32(layout.size, static_cast<uint32_t>(entry.size));
  record.PutAddress(layout.sender, entry.sender);
}

void AppendAreaIndexRecord(std::string& out, const AreaEntry& entry, const WriterOptions& options) {
  const AreaIndexLayout& layout = AreaIndexLayoutOf(options.generation);
  RecordWriter record(out, layout.bytes, options.filler);
  record.PutText(layout.areaName, entry.tag, options.oversizedLengths);
  record.PutU8(layout.groupNumber, entry.group);
}

void AppendGroupIndexRecord(std::string& out, const GroupEntry& entry,
                            const WriterOptions& options) {
  const GroupIndexLayout& layout = GroupIndexLayoutOf(options.generation);
  RecordWriter record(out, layout.bytes, options.filler);
  record.PutU8(layout.groupNumber, entry.number);
  record.PutText(layout.groupName, entry.name, options.oversizedLengths);
}

void AppendNodeConfigRecord(std::string& out, const NodeEntry& entry,
                            const WriterOptions& options) {
  RecordWriter record(out, kNodeRecordBytes, options.filler);
  record.PutAddress(kNodeAddress, entry.address);
  record.PutText(kNodeSysopName, entry.sysopName, options.oversizedLengths);
}

std::string StatIndexBytes(const AllfixData& data, const WriterOptions& options) {
  std::string out;
  auto append = [&](int32_t position) {
    RecordWriter record(out, kStatIndexRecordBytes, options.filler);
    record.PutU32(kStatIndexDataPosition, static_cast<uint32_t>(position));
  };
  // Positions that are set replace the computed ones even when the vector is empty, which gives an
  // empty index.
  if (options.indexPositions) {
    out.reserve(options.indexPositions->size() * kStatIndexRecordBytes);
    for (int32_t position : *options.indexPositions) append(position);
  } else {
    out.reserve(data.stats.size() * kStatIndexRecordBytes);
    for (std::size_t i = 0; i < data.stats.size(); ++i) {
      append(StatRecordPosition(i, options.generation));
    }
  }
  return out;
}

std::string SetupBytes(const AllfixData& data, const WriterOptions& options) {
  const SetupImageLayout& layout = SetupImageLayoutOf(options.generation);
  std::string out;
  RecordWriter image(out, kSetupImageBytes, options.filler);
  image.PutText(layout.sysopName, data.setupSysopName, options.oversizedLengths);
  for (std::size_t i = 0; i < kAkaCount; ++i) {
    image.PutAddress(layout.akaTable + i * kNodeAddressBytes, data.akas[i]);
  }
  // The length changes only after the fields are written, since their offsets need the full image.
  out.resize(options.setupLength, static_cast<char>(options.filler));
  return out;
}

// recordBytes only sizes the reservation; the real length comes from what append adds.
template <typename Entry, typename Append>
std::string RecordsBytes(const std::vector<Entry>& entries, std::size_t recordBytes,
                         const WriterOptions& options, Append append) {
  std::string out;
  out.reserve(entries.size() * recordBytes);
  for (const Entry& entry : entries) append(out, entry, options);
  return out;
}

}  // namespace

// Converting to unsigned before masking makes values out of range wrap: 1979 gives -1, masked to
// 127, which reads back as 2107. For 14 January 1997, 6:01:02, the parts are 17 << 25, 1 << 21, 14
// << 16, 6 << 11, 1 << 5 and 1, together 0x222E3021.
DosDateTime PackDosDateTime(int year, int month, int day, int hour, int minute, int second) {
  auto bits = [](int value, int width) { return static_cast<uint32_t>(value) & ((1u << width) - 1); };
  return bits(year - 1980, 7) << 25 | bits(month, 4) << 21 | bits(day, 5) << 16 |
         bits(hour, 5) << 11 | bits(minute, 6) << 5 | bits(second / 2, 5);
}

std::string_view AllfixFileName(AllfixFile file) {
  switch (file) {
    case AllfixFile::StatIndex: return kStatIndexFile;
    case AllfixFile::StatData: return kStatDataFile;
    case AllfixFile::AreaIndex: return kAreaIndexFile;
    case AllfixFile::GroupIndex: return kGroupIndexFile;
    case AllfixFile::NodeConfig: return kNodeConfigFile;
    case AllfixFile::Setup: return kSetupFile;
  }
  // Reached only for a value outside the six enumerators. With no default case, a compiler can
  // warn about an enumerator added without a name.
  return {};
}

// Records lie back to back, so index 2 at 48 bytes a record is at 96. The product must fit in an
// int32_t.
int32_t StatRecordPosition(std::size_t index, FormatGeneration generation) {
  return static_cast<int32_t>(index * StatRecordLayoutOf(generation).bytes);
}

namespace {
// Starting from an empty string puts the record at offset 0. Entry is deduced from both the
// function and the entry, so a mismatched pair does not compile.
template <typename Entry>
std::string EncodeOne(void (*append)(std::string&, const Entry&, const WriterOptions&),
                      const Entry& entry, const WriterOptions& options) {
  std::string out;
  append(out, entry, options);
  return out;
}
}  // namespace

std::string EncodeStatRecord(const StatEntry& entry, const WriterOptions& options) {
  return EncodeOne(AppendStatRecord, entry, options);
}

std::string EncodeAreaIndexRecord(const AreaEntry& entry, const WriterOptions& options) {
  return EncodeOne(AppendAreaIndexRecord, entry, options);
}

std::string EncodeGroupIndexRecord(const GroupEntry& entry, const WriterOptions& options) {
  return EncodeOne(AppendGroupIndexRecord, entry, options);
}

std::string EncodeNodeConfigRecord(const NodeEntry& entry, const WriterOptions& options) {
  return EncodeOne(AppendNodeConfigRecord, entry, options);
}

std::string AllfixFileBytes(AllfixFile file, const AllfixData& data, const WriterOptions& options) {
  std::string out;
  switch (file) {
    case AllfixFile::StatIndex:
      out = StatIndexBytes(data, options);
      break;
    case AllfixFile::StatData:
      out = RecordsBytes(data.stats, StatRecordLayoutOf(options.generation).bytes, options,
                         AppendStatRecord);
      break;
    case AllfixFile::AreaIndex:
      out = RecordsBytes(data.areas, AreaIndexLayoutOf(options.generation).bytes, options,
                         AppendAreaIndexRecord);
      break;
    case AllfixFile::GroupIndex:
      out = RecordsBytes(data.groups, GroupIndexLayoutOf(options.generation).bytes, options,
                         AppendGroupIndexRecord);
      break;
    case AllfixFile::NodeConfig:
      out = RecordsBytes(data.nodes, kNodeRecordBytes, options, AppendNodeConfigRecord);
      break;
    case AllfixFile::Setup:
      out = SetupBytes(data, options);
      break;
  }
  // Trailing bytes come last for each file, SETUP.FIX included, where they follow the image
  // already brought to setupLength. The computed index positions do not count them.
  out += options.File(file).trailing;
  return out;
}

namespace {
std::string DiskName(AllfixFile file, const FileOptions& options) {
  return options.diskName.empty() ? std::string(AllfixFileName(file)) : options.diskName;
}
}  // namespace

bool WriteAllfixDirectory(const std::filesystem::path& directory, const AllfixData& data,
                          const WriterOptions& options) {
  for (AllfixFile file : kAllfixFiles) {
    const FileOptions& fileOptions = options.File(file);
    if (fileOptions.omit) continue;
    const std::string name = DiskName(file, fileOptions);
    std::string bytes = AllfixFileBytes(file, data, options);
    // Without binary mode, Windows would write each 0x0A byte as 0D 0A and shift the records after
    // it.
    std::ofstream out(directory / name, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    // Checked after close(), because buffered bytes may fail only when flushed there. A failed
    // open also ends here, as the stream stays in its failed state. Files written before the
    // failure remain.
    if (!out) return false;
  }
  return true;
}

void AddAllfixDirectory(MemoryFileSystem& files, std::string_view directory, const AllfixData& data,
                        const WriterOptions& options) {
  files.AddDirectory(directory);
  for (AllfixFile file : kAllfixFiles) {
    const FileOptions& fileOptions = options.File(file);
    if (fileOptions.omit) continue;
    files.AddFile(std::string(directory) + "/" + DiskName(file, fileOptions), AllfixFileBytes(file, data, options));
  }
}

}  // namespace welkor::testing
