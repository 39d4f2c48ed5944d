/*
 * Checks that the Allfix decoders find their fields at fixed offsets in the Pre500 and V500
 * layouts and stay inside the bytes they are given. The record tests fill an Image with a filler
 * byte, put the fields under test over it, pass its span to a decoder and compare the result with
 * literals, so a field read from a wrong offset shows up as filler. Other tests hand in short
 * spans or oversized length bytes, which must give zeros and cut texts.
 */
#include "allfix/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "allfix/testing/whole_records.h"

namespace welkor {
namespace {

// Records are built by hand here: literal offsets and bytes, independent of
// the layout constants and of the test writer.
struct Image {
  std::vector<uint8_t> bytes;
  Image(std::size_t size, uint8_t fill) : bytes(size, fill) {}
  Image& Put(std::size_t at, std::initializer_list<uint8_t> values) {
    // at() throws when an offset lies outside the image, so a wrong literal stops the test instead
    // of writing past the vector.
    for (uint8_t v : values) bytes.at(at++) = v;
    return *this;
  }
  Image& PutChars(std::size_t at, std::string_view text) {
    for (char c : text) bytes.at(at++) = static_cast<uint8_t>(c);
    return *this;
  }
  Bytes span() const { return bytes; }
};

using Fields = std::array<uint16_t, 4>;
// An array lets EXPECT_EQ compare all four parts at once. Expected Fields{...} values stand in
// parentheses there, because the macro would split them at their commas.
Fields F(NodeAddress a) { return {a.zone, a.net, a.node, a.point}; }

TEST(Records, UnpackDosDateTime) {
  struct Case {
    uint32_t value;
    DateTimeParts expected;
  };
  // In 0x222E3021 the top 7 bits are 17, giving 1980 + 17 = 1997, the next 4 are month 1 and the
  // next 5 day 14; the low half holds hour 6 in 5 bits, minute 1 in 6, and 1 in the last 5,
  // doubled to 2 seconds. All ones gives month 15 and second 62: fields are unpacked without a
  // range check.
  const Case cases[] = {
      {0x00000000, {1980, 0, 0, 0, 0, 0}},
      {0xFFFFFFFF, {2107, 15, 31, 31, 63, 62}},
      {0x222E3021, {1997, 1, 14, 6, 1, 2}},
      {0x5A9F8BBD, {2025, 4, 31, 17, 29, 58}},  // day 31 of April: not checked
  };
  for (const Case& c : cases) {
    DateTimeParts p = UnpackDosDateTime(c.value);
    SCOPED_TRACE(c.value);
    EXPECT_EQ(p.year, c.expected.year);
    EXPECT_EQ(p.month, c.expected.month);
    EXPECT_EQ(p.day, c.expected.day);
    EXPECT_EQ(p.hour, c.expected.hour);
    EXPECT_EQ(p.minute, c.expected.minute);
    EXPECT_EQ(p.second, c.expected.second);
  }
}

TEST(Records, DosDateTimeIsReadLittleEndianFromTheFile) {
  const uint8_t inFile[] = {0x21, 0x30, 0x2E, 0x22};
  DateTimeParts p = UnpackDosDateTime(ReadU32(Bytes(inFile), 0));
  EXPECT_EQ(p.year, 1997);
  EXPECT_EQ(p.month, 1);
  EXPECT_EQ(p.day, 14);
  EXPECT_EQ(p.hour, 6);
  EXPECT_EQ(p.minute, 1);
  EXPECT_EQ(p.second, 2);
}

TEST(Records, ByteReaderNeverLeavesItsSpan) {
  const uint8_t three[] = {0x01, 0x02, 0x03};
  EXPECT_EQ(ReadU16(Bytes(three), 1), 0x0302);
  EXPECT_EQ(ReadU16(Bytes(three), 2), 0x0003);
  EXPECT_EQ(ReadU32(Bytes(three), 0), 0x00030201u);
  EXPECT_EQ(ReadU8(Bytes(three), 99), 0);
  const uint8_t text[] = {5, 'A', 'B'};  // claims 5, holds 2
  EXPECT_EQ(ReadText(Bytes(text), {0, 12}), "AB");
  // Offset 3 is just past the span, so not even a length byte is there.
  EXPECT_EQ(ReadText(Bytes(text), {3, 12}), "");
}

TEST(Records, StatIndexRecord) {
  Image idx(8, 0);
  idx.Put(0, {0xAA, 0xBB, 0xCC, 0xDD}).Put(4, {0x30, 0x00, 0x00, 0x00});
  EXPECT_EQ(DecodeStatIndexRecord(idx.span()).dataPosition, 48);
  // 0xFFFFFFF0 is -16 as a signed 32-bit number; a negative position must come through unchanged.
  idx.Put(4, {0xF0, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(DecodeStatIndexRecord(idx.span()).dataPosition, -16);
}

TEST(Records, StatRecordPre500) {
  Image r(48, 0xEE);
  r.Put(0, {12}).PutChars(1, "ABCDEFGHIJKL");
  r.Put(13, {0x21, 0x30, 0x2E, 0x22});
  // The length byte says 8, so the xyzw filling the rest of the 12-byte field must not reach the
  // name.
  r.Put(17, {8}).PutChars(18, "FILE.ZIPxyzw");
  r.Put(30, {0x78, 0x56, 0x34, 0x12});
  r.Put(38, {0x02, 0x00, 0xFF, 0xFF, 0x34, 0x12, 0x01, 0x00});
  StatRecord s = DecodeStatRecord(r.span(), FormatGeneration::Pre500);
  EXPECT_EQ(s.areaName, "ABCDEFGHIJKL");
  EXPECT_EQ(s.received, 0x222E3021u);
  EXPECT_EQ(s.fileName, "FILE.ZIP");
  EXPECT_EQ(s.size, 0x12345678);
  EXPECT_EQ(F(s.sender), (Fields{2, 65535, 0x1234, 1}));
}

TEST(Records, StatRecordV500) {
  Image r(76, 0xEE);
  r.Put(0, {40}).PutChars(1, "FORTY.CHARACTERS.OF.AREA.TAG.0123456789X");
  r.Put(41, {0x21, 0x30, 0x2E, 0x22});
  r.Put(45, {12}).PutChars(46, "TWELVE12.ZIP");
  r.Put(58, {0xFF, 0xFF, 0xFF, 0xFF});
  r.Put(66, {0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00});
  StatRecord s = DecodeStatRecord(r.span(), FormatGeneration::V500);
  EXPECT_EQ(s.areaName, "FORTY.CHARACTERS.OF.AREA.TAG.0123456789X");
  EXPECT_EQ(s.received, 0x222E3021u);
  EXPECT_EQ(s.fileName, "TWELVE12.ZIP");
  EXPECT_EQ(s.size, -1);
  EXPECT_EQ(F(s.sender), (Fields{1, 2, 3, 4}));
}

// A span shorter than a record reads as the record with zeros after the
// span's end, its texts cut there: the numbers of the whole record so
// padded and a front of its texts, in both generations and whatever the
// length bytes say.
TEST(Records, ShortStatRecordReadsAsTheRecordPaddedWithZeros) {
  for (const FormatGeneration generation : {FormatGeneration::Pre500, FormatGeneration::V500}) {
    const std::size_t size = generation == FormatGeneration::V500 ? 76 : 48;
    for (const uint8_t fill : {uint8_t{0x07}, uint8_t{0xFF}}) {
      std::vector<uint8_t> record(size);
      // Fill 0x07 makes the first length byte 7, within the area field; 0xFF makes it 255, beyond
      // it. The file name's length byte at 17 in the 48-byte record is 7 + 17 * 37 = 636, stored
      // as 124, so that text is oversized too.
      for (std::size_t i = 0; i < size; ++i) record[i] = static_cast<uint8_t>(fill + i * 37);
      for (std::size_t length = 0; length < size; ++length) {
        std::vector<uint8_t> padded(record.begin(), record.begin() + static_cast<std::ptrdiff_t>(length));
        padded.resize(size, 0);
        const StatRecordView shortView = DecodeStatRecordView(Bytes(record).first(length), generation);
        const StatRecordView wholeView = DecodeStatRecordView(padded, generation);
        SCOPED_TRACE(length);
        // Equality would be too strict: cut to 5 bytes with length byte 7, the short record has 4
        // characters, while the padded one has those 4 and three zero bytes.
        EXPECT_TRUE(wholeView.areaName.starts_with(shortView.areaName));
        EXPECT_EQ(shortView.received, wholeView.received);
        EXPECT_TRUE(wholeView.fileName.starts_with(shortView.fileName));
        EXPECT_EQ(shortView.size, wholeView.size);
        EXPECT_EQ(F(shortView.sender), F(wholeView.sender));
      }
    }
  }
}

TEST(Records, OversizedLengthBytesAreCutAtTheField) {
  Image pre(48, 'x');
  pre.Put(0, {200}).Put(13, {0x01, 0x00, 0x00, 0x00}).Put(17, {255});
  StatRecord s = DecodeStatRecord(pre.span(), FormatGeneration::Pre500);
  EXPECT_EQ(s.areaName, std::string(12, 'x'));
  EXPECT_EQ(s.received, 1u);
  EXPECT_EQ(s.fileName, std::string(12, 'x'));

  Image v5(76, 'y');
  v5.Put(0, {41});
  EXPECT_EQ(DecodeStatRecord(v5.span(), FormatGeneration::V500).areaName, std::string(40, 'y'));

  Image area(16, 'a');
  // 13 is one above the capacity; without the cut, the group number at offset 13 would become the
  // last character.
  area.Put(0, {13}).Put(13, {7});
  EXPECT_EQ(DecodeAreaIndexRecord(area.span(), FormatGeneration::Pre500).areaName,
            std::string(12, 'a'));

  // The name's 28 bytes start at 43 and end with the record at 71, so a longer read would also
  // leave the image.
  Image group(71, 'g');
  group.Put(0, {3}).Put(42, {255});
  EXPECT_EQ(DecodeGroupIndexRecord(group.span(), FormatGeneration::V500).groupName,
            std::string(28, 'g'));
}

TEST(Records, AreaIndexRecordBothGenerations) {
  Image pre(16, 0xEE);
  pre.Put(0, {4}).PutChars(1, "Tics").Put(13, {255});
  AreaIndexRecord a = DecodeAreaIndexRecord(pre.span(), FormatGeneration::Pre500);
  EXPECT_EQ(a.areaName, "Tics");  // not case-folded on reading
  EXPECT_EQ(a.groupNumber, 255);

  Image v5(44, 0xEE);
  v5.Put(0, {3}).PutChars(1, "NET").Put(41, {0});
  a = DecodeAreaIndexRecord(v5.span(), FormatGeneration::V500);
  EXPECT_EQ(a.areaName, "NET");
  EXPECT_EQ(a.groupNumber, 0);
}

TEST(Records, GroupIndexRecordBothGenerations) {
  Image pre(42, 0xEE);
  pre.Put(0, {5}).Put(14, {27}).PutChars(15, "Twenty-seven characters ok!");
  GroupIndexRecord g = DecodeGroupIndexRecord(pre.span(), FormatGeneration::Pre500);
  EXPECT_EQ(g.groupNumber, 5);
  EXPECT_EQ(g.groupName, "Twenty-seven characters ok!");

  Image v5(71, 0xEE);
  v5.Put(0, {200}).Put(42, {28}).PutChars(43, "Twenty-eight characters, ok!");
  g = DecodeGroupIndexRecord(v5.span(), FormatGeneration::V500);
  EXPECT_EQ(g.groupNumber, 200);
  EXPECT_EQ(g.groupName, "Twenty-eight characters, ok!");
}

TEST(Records, NodeConfigRecord) {
  Image r(388, 0xEE);
  r.Put(0, {0x02, 0x00, 0x80, 0x00, 0xFF, 0xFF, 0x00, 0x00}).Put(8, {0});
  NodeConfigRecord n = DecodeNodeConfigRecord(r.span());
  EXPECT_EQ(F(n.address), (Fields{2, 128, 65535, 0}));
  EXPECT_EQ(n.sysopName, "");

  r.Put(8, {255});
  // Bytes 9 to 263 are the 255 characters a length byte can claim at most. The repeating alphabet
  // pins both ends: 9 % 26 gives J first and 263 % 26 = 3 gives D last, so a shift by one fails.
  for (std::size_t i = 9; i <= 263; ++i) r.bytes[i] = static_cast<uint8_t>('A' + i % 26);
  n = DecodeNodeConfigRecord(r.span());
  ASSERT_EQ(n.sysopName.size(), 255u);
  EXPECT_EQ(static_cast<uint8_t>(n.sysopName.front()), 'A' + 9 % 26);
  EXPECT_EQ(static_cast<uint8_t>(n.sysopName.back()), 'A' + 263 % 26);
}

TEST(Records, SetupImageBothGenerations) {
  struct Case {
    FormatGeneration generation;
    std::size_t akaTable;
  };
  // The sysop name has the same place in both generations; only the AKA table moves.
  for (Case c : {Case{FormatGeneration::Pre500, 9477}, Case{FormatGeneration::V500, 17104}}) {
    Image setup(17884, 0xEE);
    setup.Put(1099, {10}).PutChars(1100, "Jan Sysop.");
    // Clears all 41 entries of 8 bytes, 328 in all; entry 1 is expected to be zero and would
    // otherwise hold filler.
    std::fill(setup.bytes.begin() + c.akaTable, setup.bytes.begin() + c.akaTable + 328, 0);
    setup.Put(c.akaTable, {0x02, 0x00, 0x80, 0x00, 0x01, 0x00, 0x00, 0x00});
    setup.Put(c.akaTable + 40 * 8, {0x05, 0x00, 0x06, 0x00, 0x07, 0x00, 0x08, 0x00});
    SetupImage s = DecodeSetupImage(setup.span(), c.generation);
    EXPECT_EQ(s.sysopName, "Jan Sysop.");
    EXPECT_EQ(F(s.akaTable[0]), (Fields{2, 128, 1, 0}));
    EXPECT_EQ(F(s.akaTable[1]), (Fields{}));
    EXPECT_EQ(F(s.akaTable[40]), (Fields{5, 6, 7, 8}));
  }
}

TEST(Records, ShortSetupImageReadsZeroBeyondItsEnd) {
  Image setup(1105, 0x11);  // ends inside the sysop name
  // The length byte claims 20, but the image has only bytes 1100 to 1104 for the text.
  setup.Put(1099, {20}).PutChars(1100, "Short");
  SetupImage s = DecodeSetupImage(setup.span(), FormatGeneration::Pre500);
  EXPECT_EQ(s.sysopName, "Short");
  for (NodeAddress aka : s.akaTable) EXPECT_EQ(F(aka), (Fields{}));
}

}  // namespace
}  // namespace welkor
