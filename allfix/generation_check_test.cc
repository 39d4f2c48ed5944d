#include "allfix/generation_check.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "allfix/testing/allfix_writer.h"
#include "allfix/testing/random_data.h"
#include "allfix/testing/sample_data.h"
#include "files/file_system.h"
#include "tests/testing/nodelist_fixture.h"
#include "tests/testing/temp_dir.h"

namespace welkor {
namespace {

using testing::AllfixData;
using testing::AllfixFile;
using testing::TempDir;
using testing::WriterOptions;
using Evidence = GenerationMismatch::Evidence;

constexpr FormatGeneration kGenerations[] = {FormatGeneration::Pre500, FormatGeneration::V500};

FormatGeneration Other(FormatGeneration generation) {
  return generation == FormatGeneration::V500 ? FormatGeneration::Pre500 : FormatGeneration::V500;
}
const char* Name(FormatGeneration generation) {
  return generation == FormatGeneration::V500 ? "V500" : "Pre500";
}

// "FAREAS.IDX:size GRPFILE.IDX:contents", in the order found, then
// " conclusive" when the evidence is.
std::string Found(NameCache& names, const std::string& directory, FormatGeneration generation) {
  std::string text;
  FileResult<GenerationEvidence> checked = CheckGeneration(names, directory, generation);
  if (!checked) return "failed: " + checked.error().path;
  const GenerationEvidence& evidence = *checked;
  for (const GenerationMismatch& m : evidence.mismatches) {
    if (!text.empty()) text += ' ';
    text += std::string(m.file) + (m.evidence == Evidence::RecordSize ? ":size" : ":contents");
  }
  if (evidence.conclusive) text += " conclusive";
  return text;
}
std::string Found(const TempDir& dir, FormatGeneration generation) {
  NameCache names(HostFileSystem());
  return Found(names, dir.path().string() + "/", generation);
}

void Write(const TempDir& dir, const AllfixData& data, const WriterOptions& options) {
  ASSERT_TRUE(testing::WriteAllfixDirectory(dir.path(), data, options));
}

TEST(GenerationCheck, DirectoriesOfTheRightGenerationPassTheOtherIsNamed) {
  for (const FormatGeneration generation : kGenerations) {
    for (const uint8_t filler : {uint8_t{0xB1}, uint8_t{0x00}}) {
      SCOPED_TRACE(std::string(Name(generation)) + " filler " + std::to_string(filler));
      TempDir sample;
      WriterOptions options = testing::SampleWriterOptions(generation);
      options.filler = filler;
      Write(sample, testing::SampleData({1997, 3, 5}, generation), options);
      EXPECT_EQ(Found(sample, generation), "");
      // The sample's V500 STATFILE.FIX (300 records of 76 bytes) is also 475
      // records of 48 bytes: its records decide.
      EXPECT_EQ(Found(sample, Other(generation)),
                generation == FormatGeneration::V500
                    ? "FAREAS.IDX:size GRPFILE.IDX:size STATFILE.FIX:contents conclusive"
                    : "FAREAS.IDX:size GRPFILE.IDX:size STATFILE.FIX:size conclusive");
      // The directory as the lookup of its files spelt it, for the message.
      NameCache names(HostFileSystem());
      const FileResult<GenerationEvidence> other = CheckGeneration(names, sample.path().string() + "/", Other(generation));
      ASSERT_TRUE(other);
      EXPECT_EQ(other->shownDirectory, sample.path().string());

      // The run's fixture: index entries past the end and before the start,
      // areas of up to 40 characters.
      TempDir fixture;
      options = testing::NodelistFixtureOptions(generation);
      options.filler = filler;
      Write(fixture, testing::NodelistFixture(), options);
      EXPECT_EQ(Found(fixture, generation), "");
    }
  }
}

// Sizes that are whole numbers of records in both generations: 176 bytes of
// FAREAS.IDX, 2982 of GRPFILE.IDX, 912 of STATFILE.FIX.
AllfixData FitsBothGenerations(FormatGeneration generation) {
  const bool v500 = generation == FormatGeneration::V500;
  AllfixData data;
  for (int i = 0; i < (v500 ? 4 : 11); ++i) data.areas.push_back({"AREA" + std::to_string(10 + i), 1});
  for (int i = 0; i < (v500 ? 42 : 71); ++i) {
    data.groups.push_back({static_cast<uint8_t>(i), "Group " + std::to_string(i)});
  }
  for (int i = 0; i < (v500 ? 12 : 19); ++i) {
    data.stats.push_back({"AREA10", testing::PackDosDateTime(1997, 3, 1 + i % 5, 10, 30), "FILE" +
                          std::to_string(i) + ".ZIP", 1000 + i, {2, 2401, 100, 0}});
  }
  return data;
}

TEST(GenerationCheck, SizesThatFitBothAreDecidedByTheRecords) {
  for (const FormatGeneration generation : kGenerations) {
    for (const uint8_t filler : {uint8_t{0xB1}, uint8_t{0x00}}) {
      SCOPED_TRACE(std::string(Name(generation)) + " filler " + std::to_string(filler));
      TempDir dir;
      WriterOptions options;
      options.generation = generation;
      options.filler = filler;
      Write(dir, FitsBothGenerations(generation), options);
      EXPECT_EQ(Found(dir, generation), "");
      EXPECT_EQ(Found(dir, Other(generation)),
                "FAREAS.IDX:contents GRPFILE.IDX:contents STATFILE.FIX:contents conclusive");
    }
  }
}

TEST(GenerationCheck, DamagedFilesOfTheRightGenerationAreNotTakenForTheOther) {
  for (const FormatGeneration generation : kGenerations) {
    SCOPED_TRACE(Name(generation));
    AllfixData data = FitsBothGenerations(generation);
    data.areas[0].tag = "A-TAG-FAR-LONGER-THAN-FORTY-CHARACTERS-OF-ANY-FIELD";
    data.groups[0].name = "A group name far longer than any field";
    data.stats[0].area = data.areas[0].tag;
    TempDir dir;
    WriterOptions options;
    options.generation = generation;
    options.oversizedLengths = true;  // length bytes beyond their fields
    Write(dir, data, options);
    EXPECT_EQ(Found(dir, generation), "");

    // Positions off the records' boundaries.
    options.oversizedLengths = false;
    options.indexPositions = std::vector<int32_t>{0, 5, 48 * 76, -76, 1 << 30};
    Write(dir, data, options);
    EXPECT_EQ(Found(dir, generation), "");
  }
}

TEST(GenerationCheck, MissingEmptyAndMisfitFilesAreNotJudged) {
  for (const FormatGeneration generation : kGenerations) {
    SCOPED_TRACE(Name(generation));
    AllfixData data = testing::SampleData({1997, 3, 5}, Other(generation));
    WriterOptions options;
    options.generation = Other(generation);
    options.File(AllfixFile::AreaIndex).omit = true;
    options.File(AllfixFile::GroupIndex).trailing = "x";  // 42 and 71 divide neither size
    data.stats.clear();
    TempDir dir;
    Write(dir, data, options);
    EXPECT_EQ(Found(dir, generation), "");
  }
  TempDir empty;
  EXPECT_EQ(Found(empty, FormatGeneration::V500), "");
}

// One file of the other generation among this one's, or two that the other
// layout does not read soundly either: a warning, not a refusal.
TEST(GenerationCheck, WeakerEvidenceIsNotConclusive) {
  for (const FormatGeneration generation : kGenerations) {
    SCOPED_TRACE(Name(generation));
    // 5 areas and 3 groups: sizes that fit only the other generation's
    // records when written in its layout.
    AllfixData data = testing::SampleData({1997, 3, 5}, generation);
    data.areas.resize(5);
    data.groups.resize(3);
    testing::MemoryFileSystem files;
    WriterOptions mine;
    mine.generation = generation;
    testing::AddAllfixDirectory(files, "/af", data, mine);
    WriterOptions other;
    other.generation = Other(generation);
    files.AddFile("/af/FAREAS.IDX", testing::AllfixFileBytes(AllfixFile::AreaIndex, data, other));
    const auto found = [&] {
      NameCache names(files);
      return Found(names, "/af/", generation);
    };
    EXPECT_EQ(found(), "FAREAS.IDX:size");

    // Two files of the other generation's size whose records are not sound
    // in its layout either (control characters in every tag and name): damage.
    AllfixData damaged = data;
    for (auto& area : damaged.areas) area.tag = "\x01" + area.tag.substr(1);
    for (auto& group : damaged.groups) group.name = "\x02";
    files.AddFile("/af/FAREAS.IDX", testing::AllfixFileBytes(AllfixFile::AreaIndex, damaged, other));
    files.AddFile("/af/GRPFILE.IDX", testing::AllfixFileBytes(AllfixFile::GroupIndex, damaged, other));
    EXPECT_EQ(found(), "FAREAS.IDX:size GRPFILE.IDX:size");

    // A sound file of this generation only beside two of the other's.
    files.AddFile("/af/FAREAS.IDX", testing::AllfixFileBytes(AllfixFile::AreaIndex, data, other));
    files.AddFile("/af/GRPFILE.IDX", testing::AllfixFileBytes(AllfixFile::GroupIndex, data, other));
    EXPECT_EQ(found(), "FAREAS.IDX:size GRPFILE.IDX:size");
  }
}

// The property the refusal rests on: a directory of whole records whose
// texts stay within their fields is never taken for the other generation,
// whatever the texts hold and whatever sizes its files have.
TEST(GenerationCheck, SoundDirectoriesAreNeverTakenForTheOtherGeneration) {
  std::mt19937 random(1997);
  for (const FormatGeneration generation : kGenerations) {
    for (int round = 0; round < 400; ++round) {
      const testing::RandomDirectory directory = testing::RandomSoundDirectory(random, generation);
      testing::MemoryFileSystem files;
      testing::AddAllfixDirectory(files, "/af", directory.data, directory.options);
      NameCache names(files);
      ASSERT_EQ(Found(names, "/af/", generation), "") << Name(generation) << " round " << round;
    }
  }
}

}  // namespace
}  // namespace welkor
