#include "allfix/generation_check.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "allfix/layout.h"
#include "allfix/records.h"
#include "files/input_file.h"

namespace welkor {
namespace {

// Records looked at from the start of each file, and STATFILE.IDX entries.
constexpr std::size_t kSampleRecords = 64;

FormatGeneration OtherThan(FormatGeneration generation) {
  return generation == FormatGeneration::V500 ? FormatGeneration::Pre500 : FormatGeneration::V500;
}

// Where the check reads, and the first failure it met.
struct Reader {
  NameCache& names;
  std::string_view allfixPath;
  std::optional<FileError> failure{};

  void Note(FileError error) {
    if (!failure) failure = std::move(error);
  }

  // Allfix's file `name`, or nothing when it cannot be opened.
  std::optional<InputFile> Open(std::string_view name) {
    FileResult<InputFile> file = InputFile::Open(names, std::string(allfixPath) + std::string(name));
    if (!file) {
      if (EndsTheRun(file.error())) Note(AllfixReadError(name, file.error()));
      return std::nullopt;
    }
    return std::move(*file);
  }

  // The first `count` bytes of a file (fewer when it is shorter; none when
  // it fails, and then it is not judged).
  std::vector<uint8_t> ReadHead(InputFile& file, std::string_view name, std::size_t count) {
    std::vector<uint8_t> bytes(count);
    const FileResult<std::size_t> got = file.Read(bytes.data(), count);
    if (!got) Note(AllfixReadError(name, got.error().code));
    bytes.resize(got ? *got : 0);
    return bytes;
  }
};

bool PastField(Bytes record, TextField field) { return ReadU8(record, field.offset) > field.capacity; }

// A text as Allfix writes it: within its field, at least `shortest`
// characters, no control characters, and blanks only where names have them.
bool SoundText(Bytes record, TextField field, std::size_t shortest, bool blanks) {
  const std::size_t length = ReadU8(record, field.offset);
  if (length > field.capacity || length < shortest) return false;
  for (std::size_t i = 1; i <= length; ++i) {
    const uint8_t c = ReadU8(record, field.offset + i);
    if (c < 0x20 || (c == 0x20 && !blanks)) return false;
  }
  return true;
}

bool SoundDate(DosDateTime value) {
  const DateTimeParts parts = UnpackDosDateTime(value);
  return parts.month >= 1 && parts.month <= 12 && parts.day >= 1 && parts.day <= 31 && parts.hour <= 23 &&
         parts.minute <= 59 && parts.second <= 59;
}

// One file's sampled records as read with one generation's layout.
struct Reading {
  std::size_t records = 0;
  bool pastField = false;  // some text's length byte runs past its field
  bool allSound = true;    // every record looks as Allfix writes one
};

// How one file's records are judged in either generation.
struct RecordRules {
  std::size_t bytes;
  std::function<bool(Bytes)> pastField;
  std::function<bool(Bytes)> sound;
};

Reading ReadSample(Bytes head, const RecordRules& rules) {
  Reading reading;
  for (std::size_t at = 0; at + rules.bytes <= head.size() && reading.records < kSampleRecords;
       at += rules.bytes) {
    const Bytes record = head.subspan(at, rules.bytes);
    ++reading.records;
    if (rules.pastField(record)) reading.pastField = true;
    if (!rules.sound(record)) reading.allSound = false;
  }
  return reading;
}

RecordRules AreaIndexRules(FormatGeneration generation) {
  const AreaIndexLayout layout = AreaIndexLayoutOf(generation);
  return {layout.bytes, [=](Bytes r) { return PastField(r, layout.areaName); },
          [=](Bytes r) { return SoundText(r, layout.areaName, 1, false); }};
}

RecordRules GroupIndexRules(FormatGeneration generation) {
  const GroupIndexLayout layout = GroupIndexLayoutOf(generation);
  return {layout.bytes, [=](Bytes r) { return PastField(r, layout.groupName); },
          [=](Bytes r) { return SoundText(r, layout.groupName, 0, true); }};
}

RecordRules StatRecordRules(FormatGeneration generation) {
  const StatRecordLayout layout = StatRecordLayoutOf(generation);
  return {layout.bytes,
          [=](Bytes r) { return PastField(r, layout.areaName) || PastField(r, layout.fileName); },
          [=](Bytes r) {
            return SoundText(r, layout.areaName, 1, false) && SoundText(r, layout.fileName, 1, false) &&
                   SoundDate(ReadU32(r, layout.received));
          }};
}

// What the first entries of STATFILE.IDX say about a record size. Positions
// before the start or past the end of STATFILE.FIX are damage that either
// generation skips, not evidence.
struct Positions {
  std::vector<int32_t> sample;

  bool MissBoundaries(std::size_t bytes, int64_t fileSize) const {
    return std::any_of(sample.begin(), sample.end(), [&](int32_t p) {
      return p >= 0 && p < fileSize && p % static_cast<int64_t>(bytes) != 0;
    });
  }
  bool AllOnBoundaries(std::size_t bytes, int64_t fileSize) const {
    return std::all_of(sample.begin(), sample.end(), [&](int32_t p) {
      return p < 0 || p >= fileSize || p % static_cast<int64_t>(bytes) == 0;
    });
  }
};

Positions ReadPositions(Reader& reader) {
  Positions positions;
  std::optional<InputFile> index = reader.Open(kStatIndexFile);
  if (!index) return positions;
  const std::vector<uint8_t> head = reader.ReadHead(*index, kStatIndexFile, kSampleRecords * kStatIndexRecordBytes);
  for (std::size_t at = 0; at + kStatIndexRecordBytes <= head.size(); at += kStatIndexRecordBytes) {
    const Bytes entry = Bytes(head).subspan(at, kStatIndexRecordBytes);
    positions.sample.push_back(DecodeStatIndexRecord(entry).dataPosition);
  }
  return positions;
}

// One file's verdict.
struct FileVerdict {
  std::optional<GenerationMismatch> mismatch;  // the file is of the other generation
  bool soundInOther = false;  // every sampled record (and position) is sound in the other layout
  bool onlyMine = false;      // a sound file of this generation that the other layout does not read soundly
  std::string shown{};        // the file's host path as messages name it
};

FileVerdict CheckFile(Reader& reader, std::string_view name, const RecordRules& mine, const RecordRules& other,
                      const Positions* positions) {
  FileVerdict verdict;
  std::optional<InputFile> file = reader.Open(name);
  if (!file || file->Size() <= 0) return verdict;
  verdict.shown = file->ShownPath();
  const int64_t size = file->Size();
  const bool fitsMine = size % static_cast<int64_t>(mine.bytes) == 0;
  const bool fitsOther = size % static_cast<int64_t>(other.bytes) == 0;
  if (!fitsMine && !fitsOther) return verdict;

  const std::vector<uint8_t> head = reader.ReadHead(*file, name, kSampleRecords * std::max(mine.bytes, other.bytes));
  const Reading asMine = ReadSample(head, mine);
  const Reading asOther = ReadSample(head, other);
  bool mineHolds = fitsMine && asMine.records > 0 && asMine.allSound;
  bool otherHolds = fitsOther && asOther.records > 0 && asOther.allSound;
  bool mineFails = asMine.pastField;
  if (positions != nullptr) {
    mineHolds = mineHolds && positions->AllOnBoundaries(mine.bytes, size);
    otherHolds = otherHolds && positions->AllOnBoundaries(other.bytes, size);
    mineFails = mineFails || positions->MissBoundaries(mine.bytes, size);
  }
  verdict.soundInOther = otherHolds;
  verdict.onlyMine = mineHolds && !otherHolds;
  if (!fitsOther) return verdict;

  GenerationMismatch mismatch{name, GenerationMismatch::Evidence::RecordSize, mine.bytes, other.bytes};
  if (!fitsMine) {
    // The size alone decides, unless the other layout finds texts past
    // their fields too: then the file is damaged rather than misplaced.
    if (!asOther.pastField) verdict.mismatch = mismatch;
    return verdict;
  }
  if (mineFails && otherHolds) {
    mismatch.evidence = GenerationMismatch::Evidence::Contents;
    verdict.mismatch = mismatch;
  }
  return verdict;
}

}  // namespace

FileResult<GenerationEvidence> CheckGeneration(NameCache& names, std::string_view allfixPath,
                                               FormatGeneration generation) {
  const FormatGeneration other = OtherThan(generation);
  Reader reader{names, allfixPath};
  GenerationEvidence evidence;
  int strong = 0;
  bool anyOnlyMine = false;
  const auto add = [&](const FileVerdict& verdict) {
    anyOnlyMine = anyOnlyMine || verdict.onlyMine;
    if (!verdict.mismatch) return;
    evidence.mismatches.push_back(*verdict.mismatch);
    if (evidence.shownDirectory.empty()) {
      evidence.shownDirectory = DirectoryOf(names.fileSystem().Syntax(), verdict.shown);
    }
    if (verdict.soundInOther) ++strong;
  };
  add(CheckFile(reader, kAreaIndexFile, AreaIndexRules(generation), AreaIndexRules(other), nullptr));
  add(CheckFile(reader, kGroupIndexFile, GroupIndexRules(generation), GroupIndexRules(other), nullptr));
  const Positions positions = ReadPositions(reader);
  add(CheckFile(reader, kStatDataFile, StatRecordRules(generation), StatRecordRules(other), &positions));
  if (reader.failure) return std::move(*reader.failure);
  evidence.conclusive = strong >= 2 && !anyOnlyMine;
  return evidence;
}

}  // namespace welkor
