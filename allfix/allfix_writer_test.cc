/*
 * Checks that the writer behind the Allfix test files produces bytes the decoders read back, and
 * that its options yield just the damage they ask for. Data goes through the encoders of single
 * records, of whole files in memory and of a directory on disk, and the results are compared with
 * literal bytes or decoded again. The literal bytes matter because a round trip alone would miss
 * an offset that encoder and decoder get wrong alike. Each test builds its own data and options,
 * so the tests share no state and need no order.
 */
#include "allfix/testing/allfix_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "allfix/records.h"
#include "allfix/testing/whole_records.h"
#include "tests/testing/temp_dir.h"

namespace welkor::testing {
namespace {

using Fields = std::array<uint16_t, 4>;
// An array of the four numbers lets EXPECT_EQ compare a whole address at once and print it on
// failure.
Fields F(NodeAddress a) { return {a.zone, a.net, a.node, a.point}; }

// The result only views the string's bytes, so `s` must outlive it and stay unchanged while it is
// in use.
Bytes AsBytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The values aim at edge cases: a tag whose case differs between areas and stats, a negative size,
// an empty sysop name, and an AKA in slot 40 with the slots between left unset.
AllfixData SmallData() {
  AllfixData data;
  data.groups = {{3, "Nodelists"}, {5, "Utilities for the BBS"}};
  data.areas = {{"NODELIST", 3}, {"Utils", 5}};
  data.stats = {{"NODELIST", PackDosDateTime(1997, 1, 14, 6, 1, 2), "NODELIST.Z14", 123456,
                 {2, 280, 1, 0}},
                {"utils", PackDosDateTime(2024, 2, 29), "TOOL.ZIP", -5, {1, 2, 3, 4}}};
  data.nodes = {{{2, 280, 1, 0}, "Hub Sysop"}, {{1, 2, 3, 4}, ""}};
  data.setupSysopName = "Own Sysop";
  data.akas[0] = {2, 280, 100, 0};
  data.akas[40] = {2, 280, 100, 7};
  return data;
}

TEST(AllfixWriter, PackDosDateTime) {
  // The high half is the date, 17 << 9 | 1 << 5 | 14 = 0x222E, with years counted from 1980; the
  // low half is the time, 6 << 11 | 1 << 5 | 2 / 2 = 0x3021.
  EXPECT_EQ(PackDosDateTime(1997, 1, 14, 6, 1, 2), 0x222E3021u);
  EXPECT_EQ(PackDosDateTime(1980, 0, 0), 0u);
  // The largest value of each field sets all its bits, which shows that the fields fill the 32
  // bits without overlapping.
  EXPECT_EQ(PackDosDateTime(2107, 15, 31, 31, 63, 62), 0xFFFFFFFFu);
  DateTimeParts p = UnpackDosDateTime(PackDosDateTime(2031, 12, 31, 23, 59, 59));
  EXPECT_EQ(p.year, 2031);
  EXPECT_EQ(p.month, 12);
  EXPECT_EQ(p.day, 31);
  EXPECT_EQ(p.hour, 23);
  EXPECT_EQ(p.minute, 59);
  EXPECT_EQ(p.second, 58);  // two-second resolution
}

TEST(AllfixWriter, StatRecordBytesAtTheirOffsets) {
  StatEntry entry{"AREA", 0x222E3021, "F.ZIP", 0x01020304, {1, 2, 3, 4}};
  WriterOptions options;
  // A filler that occurs nowhere in the entry makes the bytes the encoder leaves unset visible.
  options.filler = 0xEE;
  std::string pre = EncodeStatRecord(entry, options);
  ASSERT_EQ(pre.size(), 48u);
  // The literal is split because a hex escape takes every hex digit after it, so the A of AREA
  // would otherwise join \x04.
  EXPECT_EQ(pre.substr(0, 6), std::string("\x04" "AREA\xEE", 6));
  EXPECT_EQ(pre.substr(13, 4), "\x21\x30\x2E\x22");
  EXPECT_EQ(pre.substr(17, 7), "\x05" "F.ZIP\xEE");
  EXPECT_EQ(pre.substr(30, 8), "\x04\x03\x02\x01\xEE\xEE\xEE\xEE");
  // The explicit length is needed because the literal holds zero bytes, at which a plain C string
  // would end.
  EXPECT_EQ(pre.substr(38, 10), std::string("\x01\0\x02\0\x03\0\x04\0\xEE\xEE", 10));

  options.generation = FormatGeneration::V500;
  std::string v5 = EncodeStatRecord(entry, options);
  ASSERT_EQ(v5.size(), 76u);
  // The area name field grows from 13 to 41 bytes in V500, so the later fields all move up by 28:
  // the date from 13 to 41, the sender from 38 to 66.
  EXPECT_EQ(v5.substr(41, 4), "\x21\x30\x2E\x22");
  EXPECT_EQ(v5.substr(45, 6), "\x05" "F.ZIP");
  EXPECT_EQ(v5.substr(58, 4), "\x04\x03\x02\x01");
  EXPECT_EQ(v5.substr(66, 8), std::string("\x01\0\x02\0\x03\0\x04\0", 8));
}

// Every file of both generations decodes back to the data it was made from.
TEST(AllfixWriter, FilesDecodeBackInBothGenerations) {
  for (FormatGeneration generation : {FormatGeneration::Pre500, FormatGeneration::V500}) {
    SCOPED_TRACE(generation == FormatGeneration::V500 ? "V500" : "Pre500");
    AllfixData data = SmallData();
    WriterOptions options;
    options.generation = generation;
    const std::size_t statBytes = StatRecordLayoutOf(generation).bytes;

    std::string index = AllfixFileBytes(AllfixFile::StatIndex, data, options);
    std::string stats = AllfixFileBytes(AllfixFile::StatData, data, options);
    ASSERT_EQ(index.size(), 16u);
    ASSERT_EQ(stats.size(), 2 * statBytes);
    // Index entries take 8 bytes each, so this is the second. It holds a byte position, not a
    // record number: 48 in Pre500, 76 in V500. The record is then fetched through it, which ties
    // the two files together.
    int32_t second = DecodeStatIndexRecord(AsBytes(index).subspan(8)).dataPosition;
    EXPECT_EQ(second, static_cast<int32_t>(statBytes));
    StatRecord s = DecodeStatRecord(AsBytes(stats).subspan(second), generation);
    EXPECT_EQ(s.areaName, "utils");
    EXPECT_EQ(s.received, PackDosDateTime(2024, 2, 29));
    EXPECT_EQ(s.fileName, "TOOL.ZIP");
    EXPECT_EQ(s.size, -5);
    EXPECT_EQ(F(s.sender), (Fields{1, 2, 3, 4}));

    std::string areas = AllfixFileBytes(AllfixFile::AreaIndex, data, options);
    const std::size_t areaBytes = AreaIndexLayoutOf(generation).bytes;
    ASSERT_EQ(areas.size(), 2 * areaBytes);
    AreaIndexRecord a = DecodeAreaIndexRecord(AsBytes(areas).subspan(areaBytes), generation);
    EXPECT_EQ(a.areaName, "Utils");
    EXPECT_EQ(a.groupNumber, 5);

    std::string groups = AllfixFileBytes(AllfixFile::GroupIndex, data, options);
    const std::size_t groupBytes = GroupIndexLayoutOf(generation).bytes;
    ASSERT_EQ(groups.size(), 2 * groupBytes);
    GroupIndexRecord g = DecodeGroupIndexRecord(AsBytes(groups).subspan(groupBytes), generation);
    EXPECT_EQ(g.groupNumber, 5);
    EXPECT_EQ(g.groupName, "Utilities for the BBS");

    std::string nodes = AllfixFileBytes(AllfixFile::NodeConfig, data, options);
    // Node and setup files have the same size in both generations, hence the fixed numbers here
    // and below.
    ASSERT_EQ(nodes.size(), 2 * 388u);
    NodeConfigRecord n = DecodeNodeConfigRecord(AsBytes(nodes));
    EXPECT_EQ(F(n.address), (Fields{2, 280, 1, 0}));
    EXPECT_EQ(n.sysopName, "Hub Sysop");

    std::string setup = AllfixFileBytes(AllfixFile::Setup, data, options);
    ASSERT_EQ(setup.size(), 17884u);
    SetupImage image = DecodeSetupImage(AsBytes(setup), generation);
    EXPECT_EQ(image.sysopName, "Own Sysop");
    EXPECT_EQ(F(image.akaTable[0]), (Fields{2, 280, 100, 0}));
    // An unset slot must read as zeros rather than filler, or it would pass for an address.
    EXPECT_EQ(F(image.akaTable[1]), (Fields{0, 0, 0, 0}));
    EXPECT_EQ(F(image.akaTable[40]), (Fields{2, 280, 100, 7}));
  }
}

TEST(AllfixWriter, LongTextsAreCutOrGiveOversizedLengthBytes) {
  AreaEntry area{"A.VERY.LONG.AREA.TAG", 1};
  WriterOptions options;
  std::string cut = EncodeAreaIndexRecord(area, options);
  // The field holds 12 characters, so the 20 of the tag are cut and the length byte tells the cut
  // length.
  EXPECT_EQ(cut[0], 12);
  EXPECT_EQ(cut.substr(1, 12), "A.VERY.LONG.");
  EXPECT_EQ(cut[13], 1);  // the group number stays in place

  // Now the length byte keeps the tag's full 20 while the text is still cut at 12, so the bytes
  // after the field are not overwritten.
  options.oversizedLengths = true;
  std::string damaged = EncodeAreaIndexRecord(area, options);
  EXPECT_EQ(damaged[0], 20);
  EXPECT_EQ(damaged.substr(1, 12), "A.VERY.LONG.");
  EXPECT_EQ(damaged[13], 1);
  // The decoder has to limit the length to the field; taking 20 at its word would read the group
  // number and what follows as text.
  EXPECT_EQ(DecodeAreaIndexRecord(AsBytes(damaged), FormatGeneration::Pre500).areaName,
            "A.VERY.LONG.");

  NodeEntry node{{1, 1, 1, 0}, std::string(300, 'n')};
  std::string record = EncodeNodeConfigRecord(node, options);
  ASSERT_EQ(record.size(), 388u);
  // A length byte cannot hold 300, so it stops at 255 instead of wrapping to 44. The cast is
  // needed where char is signed, as 255 would read as -1.
  EXPECT_EQ(static_cast<uint8_t>(record[8]), 255);
}

TEST(AllfixWriter, DamageOptions) {
  AllfixData data = SmallData();
  WriterOptions options;
  // These replace the positions derived from the data, so the index has four entries for two stat
  // records: one before the start, one valid, one past the end and one off any record boundary.
  options.indexPositions = {{-48, 0, 1000000, 7}};
  // Ten bytes of a 16-byte record leave a partial record at the file's end.
  options.File(AllfixFile::AreaIndex).trailing =
      EncodeAreaIndexRecord({"PARTIAL", 3}, options).substr(0, 10);
  options.setupLength = 1000;

  std::string index = AllfixFileBytes(AllfixFile::StatIndex, data, options);
  ASSERT_EQ(index.size(), 32u);
  EXPECT_EQ(DecodeStatIndexRecord(AsBytes(index)).dataPosition, -48);
  EXPECT_EQ(DecodeStatIndexRecord(AsBytes(index).subspan(16)).dataPosition, 1000000);
  EXPECT_EQ(AllfixFileBytes(AllfixFile::AreaIndex, data, options).size(), 2 * 16u + 10);
  EXPECT_EQ(AllfixFileBytes(AllfixFile::Setup, data, options).size(), 1000u);

  // A length above the natural 17884 bytes extends the file with filler, where 1000 cut it short.
  options.setupLength = 20000;
  std::string longSetup = AllfixFileBytes(AllfixFile::Setup, data, options);
  ASSERT_EQ(longSetup.size(), 20000u);
  EXPECT_EQ(static_cast<uint8_t>(longSetup[19999]), options.filler);
}

TEST(AllfixWriter, WritesFilesUnderTheirDiskNames) {
  TempDir dir;
  WriterOptions options;
  options.File(AllfixFile::StatIndex).diskName = "statfile.idx";
  options.File(AllfixFile::Setup).diskName = "Setup.Fix";
  options.File(AllfixFile::NodeConfig).omit = true;
  ASSERT_TRUE(WriteAllfixDirectory(dir.path(), SmallData(), options));
  EXPECT_EQ(ReadWholeFile(dir / "statfile.idx").size(), 16u);
  EXPECT_EQ(ReadWholeFile(dir / "Setup.Fix").size(), 17884u);
  // Files without a diskName keep their default upper-case names, so renaming one leaves the
  // others alone.
  EXPECT_TRUE(std::filesystem::exists(dir / "STATFILE.FIX"));
  EXPECT_TRUE(std::filesystem::exists(dir / "FAREAS.IDX"));
  EXPECT_TRUE(std::filesystem::exists(dir / "GRPFILE.IDX"));
  EXPECT_FALSE(std::filesystem::exists(dir / "NODEFILE.FIX"));
  // The writer does not create the directory it is given; it reports failure.
  EXPECT_FALSE(WriteAllfixDirectory(dir / "missing", SmallData(), options));
}

}  // namespace
}  // namespace welkor::testing
