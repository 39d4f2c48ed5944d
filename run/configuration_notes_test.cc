#include "run/configuration_notes.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "allfix/testing/allfix_writer.h"
#include "allfix/testing/random_data.h"
#include "files/input_file.h"
#include "files/testing/faulty_file_system.h"
#include "run/build_config.h"
#include "tests/testing/in_process.h"
#include "tests/testing/nodelist_fixture.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

using testing::AllfixData;
using testing::MemoryFileSystem;
using Lines = std::vector<std::string>;

constexpr const char* kAllfix = "/fido/allfix";

// A change of the fixture: of its data before the files are written, or of
// the files afterwards.
struct Change {
  std::function<void(AllfixData&)> data = [](AllfixData&) {};
  std::function<void(MemoryFileSystem&)> files = [](MemoryFileSystem&) {};
  // STATFILE.IDX lists the records in order, not the fixture's positions
  // (one past the end of STATFILE.FIX, one before its start).
  bool ownIndex = true;
};

struct Outcome {
  int exitCode = -1;
  Lines errors;
  // Names of the files in /fido/stats, not their contents.
  std::vector<std::string> reports;
};

// The run's fixture (group 5 and its areas) in /fido/allfix, changed, run
// with `arguments` and the reports in /fido/stats.
// `lines` as the DOS program of `generation` writes them: "welkor5: ...".
Lines Prefixed(FormatGeneration generation, const Lines& lines) {
  Lines prefixed;
  for (const std::string& line : lines) {
    prefixed.push_back(std::string(ProgramName({ProgramTag::Dos, generation})) + ": " + line);
  }
  return prefixed;
}

// The run's fixture (group 5 and its areas) in /fido/allfix, changed, run
// with `arguments` and the reports in /fido/stats.
Outcome RunOn(FormatGeneration generation, const Change& change, std::vector<std::string> arguments = {"-G5", "-D7", "-N"}) {
  testing::ToolkitOnMachine machine;
  AllfixData data = testing::NodelistFixture();
  // Has to come before the files are written, as change.files has to come after: the first edits
  // records, the second removes or locks files that must already exist.
  change.data(data);
  testing::WriterOptions options = testing::NodelistFixtureOptions(generation);
  // Without set positions the index lists the records in order. A change that replaces the records
  // needs this, since the fixture's positions belong to its own.
  if (change.ownIndex) options.indexPositions.reset();
  testing::AddAllfixDirectory(machine.files, kAllfix, data, options);
  change.files(machine.files);
  machine.files.AddDirectory("/fido/stats");
  // These two bring the usual three arguments to five, the most the program accepts, so a case can
  // pass no more than three.
  arguments.push_back("-A" + std::string(kAllfix));
  arguments.push_back("-S/fido/stats");
  Outcome run;
  run.exitCode = testing::RunInProcess(machine, {ProgramTag::Dos, generation}, arguments, "/fido", &machine.files,
                                       &run.errors);
  run.reports = machine.files.Names("/fido/stats");
  return run;
}

// Allfix's file `name` in /fido/allfix, whatever its letter case on disk.
std::string OnDisk(MemoryFileSystem& files, const std::string& name) {
  // `name` has to be in capitals, as only the name on disk is converted: FAREAS.IDX finds
  // FAreas.Idx. No match gives an empty path.
  for (const std::string& onDisk : files.Names(kAllfix)) {
    if (UpperCopy(onDisk) == name) return std::string(kAllfix) + "/" + onDisk;
  }
  return "";
}
Change Missing(const std::string& name) {
  // The name is captured by value because the function runs later, in RunOn, after this call has
  // returned. The path too is looked up only then, once the files exist.
  return {.files = [name](MemoryFileSystem& f) { f.Remove(OnDisk(f, name)); }};
}
Change Unreadable(const std::string& name) {
  // Mode 0200 leaves write permission alone: the file is still found but may not be read, which
  // gives a different line from a missing file.
  return {.files = [name](MemoryFileSystem& f) { f.SetMode(OnDisk(f, name), 0200); }};
}

// Each line names the file and what it changed; the exit code stays 0 and
// both reports are written (their bytes are those of today's runs).
TEST(ConfigurationNotes, EachMisconfigurationGetsOneLine) {
  const std::string notFound = " not found in /fido/allfix";
  const std::string unknown = ": every sender's sysop shows as Unknown";
  const std::string own = ": this system's own addresses show their sysop as Unknown";
  const std::string blank = ": the group's name in the reports is blank";
  const std::vector<std::string> usual = {"-G5", "-D7", "-N"};
  struct Case {
    const char* what;
    Change change;
    std::vector<std::string> arguments;
    Lines lines;
  };
  const Case cases[] = {
      {"sound", {}, usual, {}},
      {"FAREAS.IDX missing", Missing("FAREAS.IDX"), usual, {"FAREAS.IDX" + notFound + ": no area can pass"}},
      {"FAREAS.IDX unreadable", Unreadable("FAREAS.IDX"), usual,
       {"/fido/allfix/FAreas.Idx: Permission denied: no area can pass"}},
      {"FAREAS.IDX empty", {.data = [](AllfixData& d) { d.areas.clear(); }}, usual,
       {"no area of group 5 is in FAREAS.IDX"}},
      {"group not listed", {}, {"-G42", "-D7", "-N"},
       {"group 42 is not listed in GRPFILE.IDX (groups listed: 1, 5)",
        "no area of group 42 is in FAREAS.IDX"}},
      {"listed group without areas", {.data = [](AllfixData& d) { d.groups.push_back({42, "Empty"}); }},
       {"-G42", "-D7", "-N"}, {"no area of group 42 is in FAREAS.IDX"}},
      {"no group listed", {.data = [](AllfixData& d) { d.groups.clear(); }}, usual,
       {"group 5 is not listed in GRPFILE.IDX (it lists no group)"}},
      {"GRPFILE.IDX missing", Missing("GRPFILE.IDX"), usual, {"GRPFILE.IDX" + notFound + blank}},
      {"GRPFILE.IDX unreadable", Unreadable("GRPFILE.IDX"), usual,
       {"/fido/allfix/GRPFILE.IDX: Permission denied" + blank}},
      {"NODEFILE.FIX missing", Missing("NODEFILE.FIX"), usual,
       {"NODEFILE.FIX" + notFound + unknown + ", but on this system's own addresses"}},
      {"NODEFILE.FIX unreadable", Unreadable("NODEFILE.FIX"), usual,
       {"/fido/allfix/NODEFILE.FIX: Permission denied" + unknown + ", but on this system's own addresses"}},
      {"NODEFILE.FIX and SETUP.FIX missing",
       {.files =
            [](MemoryFileSystem& f) {
              f.Remove(OnDisk(f, "NODEFILE.FIX"));
              f.Remove(OnDisk(f, "SETUP.FIX"));
            }},
       usual, {"NODEFILE.FIX" + notFound + unknown, "SETUP.FIX" + notFound + own}},
      {"SETUP.FIX unreadable", Unreadable("SETUP.FIX"), usual,
       {"/fido/allfix/SETUP.FIX: Permission denied" + own + " unless NODEFILE.FIX names them"}},
      // Without -N no sysop is looked up; without a record in the days no
      // area is.
      {"NODEFILE.FIX missing, no -N", Missing("NODEFILE.FIX"), {"-G5", "-D7"}, {}},
      {"FAREAS.IDX missing, nothing in the days", Missing("FAREAS.IDX"), {"-G5", "-D-7000", "-N"},
       {"-D-7000: days before today cannot be negative: only records dated in the future pass"}},
      {"negative days", {}, {"-G5", "-D-5", "-N"},
       {"-D-5: days before today cannot be negative: only records dated in the future pass"}},
  };
  for (const FormatGeneration generation : {FormatGeneration::Pre500, FormatGeneration::V500}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      const Outcome run = RunOn(generation, c.change, c.arguments);
      EXPECT_EQ(run.errors, Prefixed(generation, c.lines));
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_FALSE(run.reports.empty());
    }
  }
}

// Allfix's file `name` cut to `size` bytes, or with `bytes` added at its end.
Change Cut(const std::string& name, std::size_t size) {
  return {.files = [name, size](MemoryFileSystem& f) {
    const std::string path = OnDisk(f, name);
    f.AddFile(path, f.Contents(path).value_or("").substr(0, size));
  }};
}
Change Appended(const std::string& name, std::size_t bytes) {
  return {.files = [name, bytes](MemoryFileSystem& f) {
    const std::string path = OnDisk(f, name);
    f.AddFile(path, f.Contents(path).value_or("") + std::string(bytes, '\x01'));
  }};
}

// Files that Allfix left damaged (a crash, a full disk, a copy cut short)
// each get one line that names the file, what is wrong and what it cost;
// the exit code stays 0 and the reports are written. What a sound system
// can hold (a new Allfix's empty statistics files) says nothing.
TEST(ConfigurationNotes, DamagedFilesGetOneLineEach) {
  for (const FormatGeneration generation : {FormatGeneration::Pre500, FormatGeneration::V500}) {
    const std::size_t record = StatRecordLayoutOf(generation).bytes;
    const std::string statSize = CountText(static_cast<int64_t>(8 * record));
    const std::string setupEnd = generation == FormatGeneration::V500 ? "17,432" : "9,805";
    const std::string versions(AllfixVersionsText(generation));
    struct Case {
      const char* what;
      Change change;
      Lines lines;
    };
    Change bothEmpty = Cut("STATFILE.IDX", 0);
    bothEmpty.files = [](MemoryFileSystem& f) {
      f.AddFile(OnDisk(f, "STATFILE.IDX"), "");
      f.AddFile(OnDisk(f, "STATFILE.FIX"), "");
    };
    Change fixtureIndex;
    fixtureIndex.ownIndex = false;  // one entry past the end of STATFILE.FIX, one before its start
    const Case cases[] = {
        {"sound", {}, {}},
        {"both statistics files empty", bothEmpty, {}},
        {"STATFILE.FIX cut", Cut("STATFILE.FIX", 3 * record + 10),
         {"STATFILE.FIX ends at byte " + std::to_string(3 * record + 10) +
          ": 5 of the 8 entries that STATFILE.IDX lists lie past its end and were left out"}},
        {"entries past the end and before the start", fixtureIndex,
         {"STATFILE.FIX ends at byte " + statSize +
              ": 1 of the 10 entries that STATFILE.IDX lists lie past its end and were left out",
          "1 of the 10 entries that STATFILE.IDX lists point before the start of STATFILE.FIX and were left out"}},
        {"STATFILE.IDX empty", Cut("STATFILE.IDX", 0),
         {"STATFILE.IDX lists no entry, but STATFILE.FIX is " + statSize +
          " bytes: none of its records is in the reports"}},
        {"STATFILE.IDX not whole entries", Appended("STATFILE.IDX", 3),
         {"STATFILE.IDX is 67 bytes, not a whole number of 8-byte entries: the last 3 bytes were ignored"}},
        {"SETUP.FIX of 5,000 bytes", Cut("SETUP.FIX", 5000),
         {"SETUP.FIX is 5,000 bytes, too short for " + versions + " (its addresses end at byte " + setupEnd +
          "): this system's own addresses may show their sysop as Unknown unless NODEFILE.FIX names them"}},
        {"SETUP.FIX empty", Cut("SETUP.FIX", 0),
         {"SETUP.FIX is empty: this system's own addresses show their sysop as Unknown unless NODEFILE.FIX "
          "names them"}},
        {"NODEFILE.FIX empty", Cut("NODEFILE.FIX", 0),
         {"NODEFILE.FIX is empty: every sender's sysop shows as Unknown, but on this system's own addresses"}},
        {"NODEFILE.FIX cut inside a record", Appended("NODEFILE.FIX", 100),
         {"NODEFILE.FIX ends inside a record (the last 100 of its 488 bytes are not a whole 388-byte record): "
          "the node in that part may show a wrong sysop"}},
        {"NODEFILE.FIX cut inside its only record", Cut("NODEFILE.FIX", 200),
         {"NODEFILE.FIX ends inside a record (the last 200 of its 200 bytes are not a whole 388-byte record): "
          "the node in that part may show a wrong sysop"}},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (generation == FormatGeneration::V500 ? " V500" : " Pre500"));
      const Outcome run = RunOn(generation, c.change);
      EXPECT_EQ(run.errors, Prefixed(generation, c.lines));
      EXPECT_EQ(run.exitCode, 0);
      EXPECT_FALSE(run.reports.empty());
    }
  }
}

// A note tells what the lookup saw when it read the file, not what is there
// when the scan ends: GRPFILE.IDX missing (Allfix rewriting it) or refused
// for a moment when the group's name was looked up, and back afterwards.
TEST(ConfigurationNotes, NotesSayWhatTheLookupSaw) {
  const struct {
    int error;
    std::string line;
  } cases[] = {
      {ENOENT, "welkor: GRPFILE.IDX not found in /fido/allfix: the group's name in the reports is blank"},
      {EACCES, "welkor: /fido/allfix/GRPFILE.IDX: Permission denied: the group's name in the reports is blank"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.error);
    testing::ToolkitOnMachine machine;
    testing::WriterOptions options = testing::NodelistFixtureOptions(FormatGeneration::Pre500);
    options.indexPositions.reset();
    testing::AddAllfixDirectory(machine.files, kAllfix, testing::NodelistFixture(), options);
    machine.files.AddDirectory("/fido/stats");
    testing::FaultyFileSystem faulty(machine.files);
    faulty.onlyFile = "GRPFILE.IDX";
    faulty.counted = {testing::FileOperation::OpenAt};
    faulty.fault = {2, c.error};  // the generation check opens it first, the group's lookup next
    Lines errors;
    const int exitCode = testing::RunInProcess(machine, {ProgramTag::Dos, FormatGeneration::Pre500},
                                               {"-G5", "-D7", "-N", "-A/fido/allfix", "-S/fido/stats"}, "/fido",
                                               &faulty, &errors);
    EXPECT_TRUE(faulty.faultHit());
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(errors, Lines{c.line});
    const std::optional<std::string> report = machine.files.Contents("/fido/stats/F0000005.TXT");
    ASSERT_TRUE(report);
    EXPECT_EQ(report->find("Nodelists"), std::string::npos);  // the name the run did not see
  }
}

TEST(ConfigurationNotes, SendersBeyondTheNodeReportsRoomAreCounted) {
  const auto senders = [](int count) {
    return Change{.data = [count](AllfixData& data) {
      data.stats.clear();
      for (int i = 0; i < count; ++i) {
        const auto node = static_cast<uint16_t>(i);
        // Every sender twice: each is counted once.
        for (int copy = 0; copy < 2; ++copy) {
          data.stats.push_back({"NODELIST", testing::PackDosDateTime(1997, 3, 5), "N.ZIP", 1, {2, 2, node, 0}});
        }
      }
    }};
  };
  const std::string full =
      "welkor: the node report lists 1,000 sending nodes, the most it holds; ";
  const std::string tail = " more sent files in these days (their files are in the file report and its totals)";
  EXPECT_EQ(RunOn(FormatGeneration::Pre500, senders(1000)).errors, Lines{});
  EXPECT_EQ(RunOn(FormatGeneration::Pre500, senders(1001)).errors, Lines{full + "1" + tail});
  EXPECT_EQ(RunOn(FormatGeneration::Pre500, senders(1500)).errors, Lines{full + "500" + tail});
  // Without -N there is no node report to fall short.
  EXPECT_EQ(RunOn(FormatGeneration::Pre500, senders(1500), {"-G5", "-D7"}).errors, Lines{});
}

// Sound directories of either generation, with sizes that fit both layouts
// among them: every program of that generation runs them to the end and has
// nothing to say.
TEST(ConfigurationNotes, SoundDirectoriesRunSilently) {
  // A fixed seed gives the same sequence in each test run, so a failing round can be repeated.
  std::mt19937 random(5031997);
  for (const FormatGeneration generation : {FormatGeneration::Pre500, FormatGeneration::V500}) {
    for (int round = 0; round < 60; ++round) {
      // Made once per round, so the DOS and the OS/2 program read the same data.
      const testing::RandomDirectory directory = testing::RandomSoundDirectory(random, generation);
      for (const ProgramTag tag : {ProgramTag::Dos, ProgramTag::Os2}) {
        const BuildConfig build{tag, generation};
        // Each program gets a new machine, because the reports go into /af beside Allfix's files
        // and would still be there for the next run.
        testing::ToolkitOnMachine machine(build.variant.toolkit);
        testing::AddAllfixDirectory(machine.files, "/af", directory.data, directory.options);
        Lines errors;
        const int exitCode =
            testing::RunInProcess(machine, build, {"-G" + std::to_string(directory.group), "-D60", "-N", "-A/af", "-S/af"},
                                  "/af", &machine.files, &errors);
        // ASSERT ends the test at the first bad round, and the message gives the program and the
        // round to look for.
        ASSERT_EQ(exitCode, 0) << ProgramName(build) << " round " << round;
        ASSERT_EQ(errors, Lines{}) << ProgramName(build) << " round " << round;
      }
    }
  }
}

TEST(ConfigurationNotes, CountsAndDirectories) {
  EXPECT_EQ(CountText(0), "0");
  EXPECT_EQ(CountText(999), "999");
  EXPECT_EQ(CountText(1000), "1,000");
  EXPECT_EQ(CountText(1234567), "1,234,567");
  MemoryFileSystem files;
  files.AddDirectory("/Fido/AllFix");
  NameCache names(files);
  // A directory that exists is spelt as on disk, one that does not as typed.
  EXPECT_EQ(HostDirectoryText(names, "/fido/allfix\\"), "/Fido/AllFix");
  EXPECT_EQ(HostDirectoryText(names, "/fido/allfix/Missing\\"), "/Fido/AllFix/Missing");
  EXPECT_EQ(WhyAllfixFileMissing(names, "/fido/allfix\\", "FAREAS.IDX", {FileErrorKind::NotFound, ENOENT}),
            "FAREAS.IDX not found in /Fido/AllFix");
  // A failed open tells the spelling its lookup found: the message looks
  // at nothing after the failure, even where the disk has changed since.
  files.AddDirectory("/Fido/AllFix/Closed", 0);
  const FileResult<InputFile> missing = InputFile::Open(names, "/fido/allfix\\FAREAS.IDX");
  const FileResult<InputFile> closed = InputFile::Open(names, "/fido/allfix/closed\\FAREAS.IDX");
  ASSERT_FALSE(missing);
  ASSERT_FALSE(closed);
  files.Remove("/Fido/AllFix");
  EXPECT_EQ(WhyAllfixFileMissing(names, "/fido/allfix\\", "FAREAS.IDX", missing.error()),
            "FAREAS.IDX not found in /Fido/AllFix");
  EXPECT_EQ(WhyAllfixFileMissing(names, "/fido/allfix/closed\\", "FAREAS.IDX", closed.error()),
            "FAREAS.IDX not found in /Fido/AllFix/Closed");
}

}  // namespace
}  // namespace welkor
