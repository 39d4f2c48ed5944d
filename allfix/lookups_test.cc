#include "allfix/lookups.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "allfix/testing/allfix_writer.h"
#include "files/input_file.h"
#include "files/testing/faulty_file_system.h"
#include "files/testing/memory_file_system.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

using testing::AllfixData;
using testing::AllfixFile;
using testing::MemoryFileSystem;
using testing::WriterOptions;

constexpr FormatGeneration kBothGenerations[] = {FormatGeneration::Pre500, FormatGeneration::V500};

const char* GenerationName(FormatGeneration generation) {
  return generation == FormatGeneration::V500 ? "V500" : "Pre500";
}

// An Allfix directory "/fido/allfix" in memory, and the lookups reading it.
struct AllfixDir {
  static constexpr const char* kPath = "C:\\FIDO\\ALLFIX\\";
  MemoryFileSystem files;
  NameCache names{files};
  FormatGeneration generation;
  AllfixLookups lookups;
  WriterOptions options;

  explicit AllfixDir(FormatGeneration generation_)
      : generation(generation_), lookups(names, kPath, generation_) {
    options.generation = generation_;
  }
  void Write(const AllfixData& data) { testing::AddAllfixDirectory(files, "/fido/allfix", data, options); }
  void Remove(AllfixFile file) { files.Remove("/fido/allfix/" + std::string(testing::AllfixFileName(file))); }
  // The lookups of a new run, which reads the files as they are now.
  AllfixLookups NewRun() { return AllfixLookups(names, kPath, generation); }
};

// The sysop of one sender, asked alone; a failure as "failed: FILE".
std::string SysopOf(AllfixLookups& lookups, NodeAddress address) {
  FileResult<std::vector<std::string>> names = lookups.SysopNames(std::span<const NodeAddress>(&address, 1));
  return names ? names->front() : "failed: " + names.error().path;
}

// The group's name, or "failed: FILE".
std::string GroupNameOf(AllfixLookups& lookups, int16_t group) {
  FileResult<std::string> name = lookups.GroupName(group);
  return name ? *name : "failed: " + name.error().path;
}

// Whether the area is listed under the group, its areas read first as the
// scan reads them, which must not fail here.
bool Listed(AllfixLookups& lookups, int16_t group, std::string_view area) {
  const FileOutcome read = lookups.ReadAreas(group);
  EXPECT_TRUE(read) << read.error().path;
  return read && lookups.AreaInGroup(group, area);
}
bool ListedAnyCase(AllfixLookups& lookups, int16_t group, std::string_view area) {
  const FileOutcome read = lookups.ReadAreas(group);
  EXPECT_TRUE(read) << read.error().path;
  return read && lookups.AreaInGroupAnyCase(group, area);
}

TEST(Lookups, GroupName) {
  for (FormatGeneration generation : kBothGenerations) {
    SCOPED_TRACE(GenerationName(generation));
    AllfixDir allfix(generation);
    AllfixData data;
    data.groups = {{0, "Group zero"}, {5, "Utilities"}, {255, "Last group"},
                   {5, "Second of five"}, {1, ""}};
    allfix.options.File(AllfixFile::GroupIndex).trailing =
        testing::EncodeGroupIndexRecord({9, "Partial"}, allfix.options).substr(0, 30);
    allfix.Write(data);
    const struct {
      int16_t group;
      const char* name;
    } cases[] = {
        {0, "Group zero"}, {5, "Utilities"},  // the first of two records wins
        {255, "Last group"}, {1, ""},
        {2, ""},       // no record
        {9, ""},       // only in the partial record at the end
        {256, ""},     // 256 is not group 0
        {261, ""},     // nor group 5
        {-251, ""},    // nor group 5
        {-1, ""},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(GroupNameOf(allfix.lookups, c.group), c.name) << c.group;
    }
    allfix.Remove(AllfixFile::GroupIndex);
    EXPECT_EQ(GroupNameOf(allfix.lookups, 5), "Utilities");  // the run keeps what it read
    AllfixLookups next = allfix.NewRun();
    EXPECT_EQ(GroupNameOf(next, 5), "");
  }
}

TEST(Lookups, GroupNameCutAtItsField) {
  AllfixDir allfix(FormatGeneration::Pre500);
  allfix.options.oversizedLengths = true;
  AllfixData data;
  data.groups = {{7, std::string(40, 'G')}};
  allfix.Write(data);
  EXPECT_EQ(GroupNameOf(allfix.lookups, 7), std::string(27, 'G'));
}

TEST(Lookups, AreaInGroup) {
  for (FormatGeneration generation : kBothGenerations) {
    SCOPED_TRACE(GenerationName(generation));
    AllfixDir allfix(generation);
    AllfixData data;
    data.areas = {{"nodelist", 3}, {"UTILS", 5},  {"UTILS", 6}, {"PADDED  ", 5},
                  {"Mixed.Tag", 0}, {"TOP", 255}, {"", 4}};
    allfix.options.File(AllfixFile::AreaIndex).trailing =
        testing::EncodeAreaIndexRecord({"PARTIAL", 5}, allfix.options).substr(0, 15);
    allfix.Write(data);
    const struct {
      int16_t group;
      const char* area;
      bool expected;
    } cases[] = {
        {3, "NODELIST", true},   // the record's tag is upper-cased
        {3, "nodelist", false},  // the asked tag is not
        {5, "UTILS", true},      {6, "UTILS", true},   // listed under two groups
        {7, "UTILS", false},     {3, "UTILS", false},
        {5, "PADDED", false},    {5, "PADDED  ", true},  // trailing blanks count
        {5, "UTILS ", false},    {0, "MIXED.TAG", true},
        {255, "TOP", true},      {4, "", true},
        {5, "PARTIAL", false},   // only in the partial record at the end
        {261, "UTILS", false},   {-1, "TOP", false},  {256, "MIXED.TAG", false},
    };
    for (const auto& c : cases) {
      EXPECT_EQ(Listed(allfix.lookups, c.group, c.area), c.expected)
          << c.group << " " << c.area;
    }
    allfix.Remove(AllfixFile::AreaIndex);
    EXPECT_TRUE(Listed(allfix.lookups, 5, "UTILS"));  // the run keeps what it read
    AllfixLookups next = allfix.NewRun();
    EXPECT_FALSE(Listed(next, 5, "UTILS"));
  }
}

// FAREAS.IDX is read in blocks of about a megabyte and only the areas of
// the group asked for are kept; asking for another group reads it again.
// Records on either side of a block boundary, the last record before a
// partial one and an oversized length byte all count.
TEST(Lookups, AreaInGroupKeepsOnlyTheGroupAskedFor) {
  for (FormatGeneration generation : kBothGenerations) {
    SCOPED_TRACE(GenerationName(generation));
    AllfixDir allfix(generation);
    allfix.options.oversizedLengths = true;
    AllfixData data;
    for (int i = 0; i < 70000; ++i) data.areas.push_back({"AREA" + std::to_string(i), 1});
    data.areas.push_back({"AREA7", 1});  // listed before
    data.areas.push_back({"LAST.AREA.WITH.A.VERY.LONG.TAG.OF.MANY.CHARACTERS", 2});
    allfix.options.File(AllfixFile::AreaIndex).trailing = std::string(7, 'x');
    allfix.Write(data);
    const std::size_t perBlock = (1 << 20) / AreaIndexLayoutOf(generation).bytes;
    for (std::size_t i : {std::size_t{0}, perBlock - 1, perBlock, std::min<std::size_t>(2 * perBlock, 69999)}) {
      EXPECT_TRUE(Listed(allfix.lookups, 1, "AREA" + std::to_string(i))) << i;
    }
    EXPECT_FALSE(Listed(allfix.lookups, 1, "AREA70000"));
    EXPECT_EQ(allfix.lookups.Seen().groupAreas, 70000u);
    const std::string cut = generation == FormatGeneration::V500
                                ? "LAST.AREA.WITH.A.VERY.LONG.TAG.OF.MANY.C"
                                : "LAST.AREA.WI";
    EXPECT_TRUE(Listed(allfix.lookups, 2, cut));
    EXPECT_FALSE(Listed(allfix.lookups, 2, "LAST.AREA.WITH.A.VERY.LONG.TAG.OF.MANY.CHARACTERS"));
    EXPECT_FALSE(Listed(allfix.lookups, 2, "AREA1"));
    EXPECT_EQ(allfix.lookups.Seen().groupAreas, 1u);
    EXPECT_FALSE(Listed(allfix.lookups, 3, "AREA1"));
    EXPECT_EQ(allfix.lookups.Seen().groupAreas, 0u);
  }
}

// The tags of the group asked take at most the limit the lookups are
// given: more is a failure that names FAREAS.IDX and the limit, however
// many areas the file lists for other groups.
TEST(Lookups, AreasBeyondTheLimitAreAFailure) {
  AllfixDir allfix(FormatGeneration::V500);
  AllfixData data;
  for (int i = 0; i < 200000; ++i) {
    data.areas.push_back({"AREA" + std::to_string(i), static_cast<uint8_t>(i % 100 == 0 ? 2 : 1)});
  }
  allfix.Write(data);
  constexpr std::size_t kLimit = std::size_t{4} << 20;
  AllfixLookups wide(allfix.names, AllfixDir::kPath, FormatGeneration::V500);
  EXPECT_TRUE(Listed(wide, 1, "AREA199999"));

  AllfixLookups small(allfix.names, AllfixDir::kPath, FormatGeneration::V500, kLimit);
  EXPECT_TRUE(Listed(small, 2, "AREA199900"));  // 2,000 areas: within the limit
  const FileOutcome tooMany = small.ReadAreas(1);
  ASSERT_FALSE(tooMany);
  EXPECT_EQ(tooMany.error().path, "FAREAS.IDX");
  EXPECT_EQ(tooMany.error().code, ENOMEM);
  EXPECT_EQ(tooMany.error().detail, "the areas of group 1 it lists take more than the 4 MB a run keeps for them");
  EXPECT_FALSE(small.AreaInGroup(1, "AREA1"));  // no table of group 1 to answer from
  EXPECT_EQ(allfix.files.OpenDescriptors(), 0);
}

// NODEFILE.FIX across several blocks: the first record of an address wins
// wherever the blocks are cut, and a partial record at the end is compared
// over the last whole one.
TEST(Lookups, SysopOfANodeFileOfManyBlocks) {
  AllfixDir allfix(FormatGeneration::V500);
  AllfixData data;
  const std::size_t perBlock = (1 << 20) / kNodeRecordBytes;
  for (uint16_t i = 0; i < 6000; ++i) data.nodes.push_back({{2, 280, i, 0}, "Sysop " + std::to_string(i)});
  data.nodes[perBlock + 1].address = {2, 280, 17, 0};  // after the first of 2:280/17, in the next block
  data.nodes.push_back({{2, 280, 5999, 0}, "Again and again"});
  allfix.options.File(AllfixFile::NodeConfig).trailing =
      testing::EncodeNodeConfigRecord({{7, 7, 7, 7}, "Bob Smith"}, allfix.options).substr(0, 12);
  allfix.Write(data);
  EXPECT_EQ(SysopOf(allfix.lookups, {2, 280, 17, 0}), "Sysop 17");
  EXPECT_EQ(SysopOf(allfix.lookups, {2, 280, static_cast<uint16_t>(perBlock), 0}),
            "Sysop " + std::to_string(perBlock));
  EXPECT_EQ(SysopOf(allfix.lookups, {2, 280, 5999, 0}), "Sysop 5999");
  EXPECT_EQ(SysopOf(allfix.lookups, {7, 7, 7, 7}), "Bobin and");  // "Bob" over the last one
  EXPECT_EQ(allfix.lookups.Seen().nodeConfig.bytes, static_cast<int64_t>(6001 * kNodeRecordBytes + 12));
}

// The scan asks with a record's tag as it stands. Asking that way must give
// what asking with the tag upper-cased (a to z only) gives, for bytes next to
// the letters and above 7Fh, and for a difference in any byte of the tag: in
// its first eight, in the next five kept beside them, or further on.
TEST(Lookups, AreaInGroupAnyCaseIsAreaInGroupOfTheUpperCasedTag) {
  const auto upper = [](std::string text) {
    for (char& c : text) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    return text;
  };
  const std::string alphabet = "aAzZ`{@[09. \x80\xe1\xc1\xfa\xff";
  uint32_t seed = 12345;
  const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (FormatGeneration generation : kBothGenerations) {
    SCOPED_TRACE(GenerationName(generation));
    const std::size_t longest = AreaIndexLayoutOf(generation).areaName.capacity;
    AllfixDir allfix(generation);
    AllfixData data;
    std::vector<std::string> asked;
    for (std::size_t length = 0; length <= longest; ++length) {
      for (int variant = 0; variant < 4; ++variant) {
        std::string tag;
        for (std::size_t i = 0; i < length; ++i) tag += alphabet[next() % alphabet.size()];
        data.areas.push_back({tag, static_cast<uint8_t>(1 + variant % 2)});
        asked.push_back(tag);
        std::string lower = tag;
        for (char& c : lower) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
        asked.push_back(lower);
        for (std::size_t at : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{12}, std::size_t{13},
                               length - 1}) {
          if (at >= length) continue;
          std::string changed = tag;
          changed[at] = changed[at] == 'a' ? 'b' : static_cast<char>(changed[at] ^ 0x20);
          asked.push_back(changed);
        }
        asked.push_back(tag + "a");
      }
    }
    allfix.Write(data);
    int listed = 0;
    for (const std::string& tag : asked) {
      for (int16_t group : {1, 2, 3}) {
        const bool expected = Listed(allfix.lookups, group, upper(tag));
        EXPECT_EQ(ListedAnyCase(allfix.lookups, group, tag), expected) << group << " \"" << tag << "\"";
        listed += expected;
      }
    }
    EXPECT_GT(listed, static_cast<int>(data.areas.size()));  // the lower-cased tags as well
  }
}

class SysopLookup : public ::testing::TestWithParam<FormatGeneration> {
 protected:
  SysopLookup() : allfix(GetParam()) {
    data.nodes = {{{2, 280, 1, 0}, "Hub Sysop"},
                  {{2, 280, 2, 0}, ""},
                  {{2, 280, 3, 0}, "Unknown"},
                  {{2, 280, 4, 1}, "Point Sysop"}};
    data.setupSysopName = "Own Sysop";
    data.akas[0] = {2, 280, 100, 0};
    data.akas[39] = {2, 280, 3, 0};
    data.akas[40] = {2, 280, 100, 7};
  }
  std::string Lookup(NodeAddress address) { return SysopOf(allfix.lookups, address); }

  AllfixDir allfix;
  AllfixData data;
};

TEST_P(SysopLookup, NodeFileThenAkas) {
  allfix.Write(data);
  EXPECT_EQ(Lookup({2, 280, 1, 0}), "Hub Sysop");
  EXPECT_EQ(Lookup({2, 280, 4, 1}), "Point Sysop");
  EXPECT_EQ(Lookup({2, 280, 2, 0}), "");           // an empty name is an answer
  EXPECT_EQ(Lookup({2, 280, 3, 0}), "Own Sysop");  // "Unknown" is none: AKA 39
  EXPECT_EQ(Lookup({2, 280, 100, 0}), "Own Sysop");
  EXPECT_EQ(Lookup({2, 280, 100, 7}), "Own Sysop");  // entry 40, the last
  EXPECT_EQ(Lookup({2, 280, 100, 1}), "Unknown");    // a point is not its boss
  EXPECT_EQ(Lookup({2, 280, 4, 0}), "Unknown");      // nor the reverse
  EXPECT_EQ(Lookup({2, 280, 1, 1}), "Unknown");
  EXPECT_EQ(Lookup({0, 0, 0, 0}), "Own Sysop");      // unused AKA entries are 0:0/0.0
}

TEST_P(SysopLookup, UnknownInNodeFileAndNotAnAka) {
  data.nodes.push_back({{9, 9, 9, 9}, "Unknown"});
  allfix.Write(data);
  EXPECT_EQ(Lookup({9, 9, 9, 9}), "Unknown");
}

TEST_P(SysopLookup, EmptyNameMeansSetupIsNotRead) {
  data.akas[1] = {2, 280, 2, 0};
  allfix.Write(data);
  EXPECT_EQ(Lookup({2, 280, 2, 0}), "");
}

TEST_P(SysopLookup, MissingFiles) {
  allfix.options.File(AllfixFile::NodeConfig).omit = true;
  allfix.Write(data);
  EXPECT_EQ(Lookup({2, 280, 1, 0}), "Unknown");
  EXPECT_EQ(Lookup({2, 280, 100, 7}), "Own Sysop");
  allfix.Remove(AllfixFile::Setup);
  AllfixLookups next = allfix.NewRun();
  EXPECT_EQ(SysopOf(next, {2, 280, 100, 7}), "Unknown");
}

TEST_P(SysopLookup, DirectoryInPlaceOfNodeFile) {
  allfix.options.File(AllfixFile::NodeConfig).omit = true;
  allfix.Write(data);
  allfix.files.AddDirectory("/fido/allfix/NODEFILE.FIX");
  EXPECT_EQ(Lookup({2, 280, 100, 0}), "Own Sysop");
}

// An empty NODEFILE.FIX still compares the node buffer once: all zero at
// start, so 0:0/0.0 gets the empty name there.
TEST_P(SysopLookup, EmptyNodeFileComparesTheBuffer) {
  data.nodes.clear();
  allfix.Write(data);
  EXPECT_EQ(Lookup({0, 0, 0, 0}), "");
  EXPECT_EQ(Lookup({2, 280, 100, 0}), "Own Sysop");
  EXPECT_EQ(Lookup({2, 280, 1, 0}), "Unknown");
}

// SETUP.FIX is read once, at its first use: a run keeps its answers as
// they were then, also when Allfix rewrites or removes it later.
// NODEFILE.FIX is read once for each question, which names every sender
// the run needs (the node report's): a run asks once.
TEST_P(SysopLookup, FilesAreReadOncePerRun) {
  allfix.Write(data);
  const NodeAddress senders[] = {{2, 280, 4, 1}, {2, 280, 100, 0}, {2, 280, 9, 9}, {2, 280, 4, 1}, {2, 280, 1, 0}};
  EXPECT_EQ(*allfix.lookups.SysopNames(senders),
            (std::vector<std::string>{"Point Sysop", "Own Sysop", "Unknown", "Point Sysop", "Hub Sysop"}));
  data.nodes = {{{2, 280, 4, 1}, "New Sysop"}};
  data.setupSysopName = "New Own Sysop";
  allfix.Write(data);
  EXPECT_EQ(Lookup({2, 280, 100, 7}), "Own Sysop");
  EXPECT_EQ(Lookup({2, 280, 4, 1}), "New Sysop");
  allfix.Remove(AllfixFile::NodeConfig);
  allfix.Remove(AllfixFile::Setup);
  EXPECT_EQ(Lookup({2, 280, 100, 0}), "Own Sysop");
  AllfixLookups next = allfix.NewRun();
  EXPECT_EQ(SysopOf(next, {2, 280, 100, 0}), "Unknown");
}

// The node buffer keeps what the last read left in it, for the whole run: a
// search that reads no whole record compares the buffer as the run found
// it, all zero, with the partial record over its front.
TEST_P(SysopLookup, NodeBufferLastsForTheRun) {
  data.nodes.clear();
  allfix.options.File(AllfixFile::NodeConfig).trailing =
      testing::EncodeNodeConfigRecord({{7, 7, 7, 7}, "Bob Smith"}, allfix.options).substr(0, 4);
  allfix.Write(data);
  // Only the zone and net of 7:7/7.7 are in the file; node and point come
  // from the buffer.
  EXPECT_EQ(Lookup({7, 7, 7, 7}), "Unknown");
  EXPECT_EQ(Lookup({7, 7, 0, 0}), "");
  EXPECT_EQ(Lookup({7, 7, 7, 7}), "Unknown");
}

// A partial last record is read into the front of the buffer and compared
// like a whole one; the rest of the buffer still holds the record before.
TEST_P(SysopLookup, PartialLastNodeRecord) {
  data.nodes = {{{1, 1, 1, 0}, "ABCDEFGHIJ"}};
  allfix.options.File(AllfixFile::NodeConfig).trailing =
      testing::EncodeNodeConfigRecord({{7, 7, 7, 7}, "Bob Smith"}, allfix.options).substr(0, 12);
  allfix.Write(data);
  EXPECT_EQ(Lookup({7, 7, 7, 7}), "BobDEFGHI");
  EXPECT_EQ(Lookup({1, 1, 1, 0}), "ABCDEFGHIJ");
}

TEST_P(SysopLookup, ShortSetupFile) {
  data.nodes.clear();
  const std::size_t akaTable = SetupImageLayoutOf(GetParam()).akaTable;
  allfix.options.setupLength = akaTable + 8;  // ends after AKA entry 0
  allfix.Write(data);
  EXPECT_EQ(Lookup({2, 280, 100, 0}), "Own Sysop");
  EXPECT_EQ(Lookup({2, 280, 100, 7}), "Unknown");  // beyond the end: 0:0/0.0
  EXPECT_EQ(Lookup({0, 0, 0, 1}), "Unknown");

  allfix.options.setupLength = 1099;  // ends before the sysop name
  allfix.Write(data);
  allfix.Remove(AllfixFile::NodeConfig);  // keep 0:0/0.0 away from the node buffer
  AllfixLookups fresh = allfix.NewRun();
  EXPECT_EQ(SysopOf(fresh, {2, 280, 100, 0}), "Unknown");
  EXPECT_EQ(SysopOf(fresh, {0, 0, 0, 0}), "");  // AKA 0, name beyond the end

  allfix.options.setupLength = 30000;  // only the first 17884 bytes count
  allfix.Write(data);
  AllfixLookups longer = allfix.NewRun();
  EXPECT_EQ(SysopOf(longer, {2, 280, 100, 7}), "Own Sysop");
}

INSTANTIATE_TEST_SUITE_P(BothGenerations, SysopLookup, ::testing::ValuesIn(kBothGenerations),
                         [](const auto& info) { return std::string(GenerationName(info.param)); });

// DOS finds Allfix's files whatever their letter case: so does Welkor, even
// through a path the sysop typed in upper case, and on a read-only directory.
TEST(Lookups, MixedCaseFilesThroughAnUpperCasePath) {
  AllfixDir allfix(FormatGeneration::V500);
  const char* names[] = {"statfile.idx", "StatFile.Fix", "fareas.IDX",
                         "GrpFile.Idx",  "nodefile.fix", "Setup.Fix"};
  for (AllfixFile file : testing::kAllfixFiles) {
    allfix.options.File(file).diskName = names[static_cast<int>(file)];
  }
  AllfixData data;
  data.groups = {{5, "Utilities"}};
  data.areas = {{"utils", 5}};
  data.stats = {{"UTILS", testing::PackDosDateTime(2024, 5, 1), "A.ZIP", 10, {1, 2, 3, 0}}};
  data.nodes = {{{1, 2, 3, 0}, "Node Sysop"}};
  data.setupSysopName = "Own Sysop";
  data.akas[0] = {1, 2, 100, 0};
  allfix.Write(data);
  for (const char* name : names) allfix.files.SetMode("/fido/allfix/" + std::string(name), 0400);
  allfix.files.SetMode("/fido/allfix", 0555);
  EXPECT_EQ(GroupNameOf(allfix.lookups, 5), "Utilities");
  EXPECT_TRUE(Listed(allfix.lookups, 5, "UTILS"));
  EXPECT_EQ(SysopOf(allfix.lookups, {1, 2, 3, 0}), "Node Sysop");
  EXPECT_EQ(SysopOf(allfix.lookups, {1, 2, 100, 0}), "Own Sysop");
  for (const char* name : {"STATFILE.IDX", "STATFILE.FIX"}) {
    FileResult<InputFile> file = InputFile::Open(allfix.names, std::string(AllfixDir::kPath) + name);
    ASSERT_TRUE(file) << name;
    EXPECT_EQ(file->Size(), name[9] == 'I' ? 8 : 76) << name;
  }
}

// A file that is missing or may not be read gives the default; any other
// failure to open or read it is the question's answer, for the run to end
// with.
TEST(Lookups, FailingFilesAreNotTakenForMissingOnes) {
  using testing::FaultyFileSystem;
  using testing::FileOperation;
  enum Question { Group, Area, Sysop, OwnSysop };
  const struct {
    Question question;
    FileOperation operation;
    int64_t at;
    int error;
    const char* failingFile;  // nullptr: absent, no failure
  } cases[] = {
      {Group, FileOperation::OpenAt, 1, EIO, "GRPFILE.IDX"},
      {Group, FileOperation::OpenAt, 1, EMFILE, "GRPFILE.IDX"},
      {Group, FileOperation::ReadAt, 1, EIO, "GRPFILE.IDX"},
      {Group, FileOperation::OpenAt, 1, EACCES, nullptr},
      {Group, FileOperation::OpenAt, 1, ENOENT, nullptr},
      {Area, FileOperation::OpenAt, 1, ENFILE, "FAREAS.IDX"},
      {Area, FileOperation::ReadAt, 1, EIO, "FAREAS.IDX"},
      {Area, FileOperation::StatOpen, 1, EIO, "FAREAS.IDX"},
      {Area, FileOperation::OpenAt, 1, EPERM, nullptr},
      {Sysop, FileOperation::OpenAt, 1, ENOMEM, "NODEFILE.FIX"},
      {Sysop, FileOperation::ReadAt, 1, EIO, "NODEFILE.FIX"},
      {Sysop, FileOperation::ListDirectoryAt, 1, EIO, "NODEFILE.FIX"},
      {Sysop, FileOperation::OpenAt, 1, EINTR, nullptr},  // tried again: the answer is right
      {OwnSysop, FileOperation::OpenAt, 2, EIO, "SETUP.FIX"},
      {OwnSysop, FileOperation::ReadAt, 2, EIO, "SETUP.FIX"},
      {OwnSysop, FileOperation::OpenAt, 2, ENOENT, nullptr},
  };
  AllfixData data;
  data.groups = {{5, "Utilities"}};
  data.areas = {{"UTILS", 5}};
  data.nodes = {{{1, 2, 3, 0}, "Node Sysop"}};
  data.setupSysopName = "Own Sysop";
  data.akas[0] = {1, 2, 100, 0};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(OperationName(c.operation)) + " " + std::to_string(c.error));
    AllfixDir allfix(FormatGeneration::Pre500);
    allfix.Write(data);
    FaultyFileSystem faulty(allfix.files);
    faulty.counted = {c.operation};
    faulty.fault = {c.at, c.error};
    NameCache names(faulty);
    AllfixLookups lookups(names, AllfixDir::kPath, FormatGeneration::Pre500);
    const bool absent = c.failingFile == nullptr && c.error != EINTR;
    std::string answer;
    std::string expected;
    std::optional<FileError> failure;
    switch (c.question) {
      case Group:
        if (FileResult<std::string> name = lookups.GroupName(5)) {
          answer = *name;
        } else {
          failure = name.error();
        }
        expected = absent ? "" : "Utilities";
        break;
      case Area:
        if (FileOutcome read = lookups.ReadAreas(5)) {
          answer = lookups.AreaInGroup(5, "UTILS") ? "listed" : "not listed";
        } else {
          failure = read.error();
        }
        expected = absent ? "not listed" : "listed";
        break;
      case Sysop:
      case OwnSysop: {
        const NodeAddress sender = c.question == Sysop ? NodeAddress{1, 2, 3, 0} : NodeAddress{1, 2, 100, 0};
        if (FileResult<std::vector<std::string>> names = lookups.SysopNames(std::span<const NodeAddress>(&sender, 1))) {
          answer = names->front();
        } else {
          failure = names.error();
        }
        expected = absent ? "Unknown" : c.question == Sysop ? "Node Sysop" : "Own Sysop";
        break;
      }
    }
    EXPECT_TRUE(faulty.faultHit());
    ASSERT_EQ(failure.has_value(), c.failingFile != nullptr);
    if (c.failingFile) {
      EXPECT_EQ(failure->path, c.failingFile);
      EXPECT_EQ(failure->code, c.error);
    } else {
      EXPECT_EQ(answer, expected);
    }
    EXPECT_EQ(allfix.files.OpenDescriptors(), 0);
  }
}

}  // namespace
}  // namespace welkor
