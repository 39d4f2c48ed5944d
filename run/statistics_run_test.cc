#include "run/statistics_run.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string_view>

#include "files/testing/faulty_file_system.h"
#include "pc/screen_text.h"
#include "screen/testing/fake_devices.h"
#include "tests/testing/golden.h"
#include "tests/testing/in_process.h"
#include "tests/testing/nodelist_fixture.h"
#include "tests/testing/run_in_memory.h"
#include "tests/testing/temp_dir.h"

// The whole run inside the process, on the emulated screen, for every
// tag and generation (sanitizer builds check the run here).
namespace welkor {
namespace {

namespace fs = std::filesystem;

using testing::RunInProcess;

TEST(StatisticsRun, RunsInProcessAsTheProgramsDo) {
  const std::pair<BuildConfig, std::string> builds[] = {
      {{ProgramTag::Dos, FormatGeneration::Pre500},
       "Welkor V1.11 DOS   Allfix-File-Statistics (for Allfix < V5.00)"},
      {{ProgramTag::Os2, FormatGeneration::V500},
       "Welkor V1.11 OS/2 Allfix-File-Statistics (for Allfix >= V5.00)"},
  };
  for (const auto& [build, title] : builds) {
    testing::TempDir dir;
    fs::create_directories(dir / "AllFix");
    fs::create_directories(dir / "stats");
    ASSERT_TRUE(testing::WriteAllfixDirectory(dir / "AllFix", testing::NodelistFixture(),
                                              testing::NodelistFixtureOptions(build.generation)));
    testing::ToolkitOnMachine machine(build.variant.toolkit);
    EXPECT_EQ(
        RunInProcess(machine, build,
                     {"-g5", "-d7", "-N", "-A" + (dir / "AllFix").string(), "-S" + (dir / "stats").string()},
                     dir.path()),
        0);
    const std::map<std::string, std::string> values = {{"TAG", std::string(TagText(build.tag))},
                                                       {"TITLE", title}};
    testing::ExpectGolden(ScreenText(machine.console), "screen-run.txt", values);
    testing::ExpectGolden(testing::ReportAsText(testing::ReadWholeFile(dir / "stats" / "F0000005.TXT")),
                          "F0000005.TXT", values);
    testing::ExpectGolden(testing::ReportAsText(testing::ReadWholeFile(dir / "stats" / "N0000005.TXT")),
                          "N0000005.TXT", values);
  }
}

}  // namespace
}  // namespace welkor

namespace welkor {
namespace {

// Damaged Allfix files of every kind (bytes changed at random, files cut at
// random lengths): the run must end normally with a report, never crash.
TEST(StatisticsRun, DamagedFilesNeverBreakTheRun) {
  std::mt19937 random(2026);
  for (FormatGeneration generation : {FormatGeneration::Pre500, FormatGeneration::V500}) {
    const testing::AllfixData data = testing::NodelistFixture();
    const testing::WriterOptions options = testing::NodelistFixtureOptions(generation);
    for (int round = 0; round < 60; ++round) {
      testing::ToolkitOnMachine machine;
      for (testing::AllfixFile file : testing::kAllfixFiles) {
        std::string bytes = testing::AllfixFileBytes(file, data, options);
        const int damage = static_cast<int>(random() % 4);
        if (damage >= 1 && !bytes.empty()) {
          for (int n = 0; n < 8; ++n) bytes[random() % bytes.size()] = static_cast<char>(random());
        }
        if (damage >= 2 && !bytes.empty()) bytes.resize(random() % bytes.size());
        machine.files.AddFile("/af/" + std::string(testing::AllfixFileName(file)), bytes);
      }
      EXPECT_EQ(RunInProcess(machine, {ProgramTag::Dos, generation}, {"-G5", "-D7", "-N", "-A/af", "-S/af"}, "/af",
                             &machine.files),
                0)
          << round;
      EXPECT_TRUE(machine.files.Contents("/af/F0000005.TXT")) << round;
    }
  }
}

}  // namespace
}  // namespace welkor

namespace welkor {
namespace {

TEST(StatisticsRun, RowsKeepTheirWidth) {
  testing::AllfixData data;
  data.areas = {{"Fidonet-Technical-Standards-30", 5}};
  data.stats = {
      {"FIDONET-TECHNICAL-STANDARDS-30",
       testing::PackDosDateTime(1997, 3, 5),
       "FTS-0001.TXT",
       2147483647,
       {65535, 65535, 65535, 65535}},
      {"fidonet-technical-standards-30", testing::PackDosDateTime(1997, 3, 5), "X", -1, {1, 2, 3, 4}},
      {"Fidonet-Technical-Standards-30", testing::PackDosDateTime(1997, 3, 5), "Y", 2, {1, 2, 3, 4}},
  };
  testing::WriterOptions options;
  options.generation = FormatGeneration::V500;
  testing::ToolkitOnMachine machine;
  testing::AddAllfixDirectory(machine.files, "/af", data, options);
  ASSERT_EQ(RunInProcess(machine, {ProgramTag::Dos, FormatGeneration::V500}, {"-G5", "-A/af", "-S/af"}, "/af",
                         &machine.files),
            0);

  const std::string report = testing::ReportAsText(*machine.files.Contents("/af/F0000005.TXT"));
  EXPECT_NE(report.find("│05.03.97│FIDONET-TECHNICAL-STANDA│FTS-0001.TXT│2147483647│65535:65535/65535.6│\n"),
            std::string::npos);
  EXPECT_NE(report.find("│05.03.97│fidonet-technical-standa│X           │        -1│1:2/3.4            │\n"),
            std::string::npos);
  // The total is kept in 64 bits: 2147483647 - 1 + 2.
  EXPECT_NE(report.find("│ Totally found 2147483648 bytes (2048.0 MB) in 3 files"), std::string::npos);
}

// Totals past 2 GiB: a sender's bytes and the run's are true, the largest
// sender comes first, and a number wider than its column widens its row.
TEST(StatisticsRun, TotalsPastTwoGibibytesAreTrue) {
  testing::AllfixData data;
  data.areas = {{"BIG", 5}};
  const auto file = [](int32_t size, uint16_t node) {
    return testing::StatEntry{"BIG", testing::PackDosDateTime(1997, 3, 5), "HUGE.ISO", size, {1, 1, node, 0}};
  };
  for (int i = 0; i < 2; ++i) data.stats.push_back(file(2147483647, 1));  // 2^32 - 2: negative in 32 bits
  data.stats.push_back(file(5, 2));
  for (int i = 0; i < 5; ++i) data.stats.push_back(file(2147483647, 3));  // 11 digits
  testing::ToolkitOnMachine machine;
  testing::AddAllfixDirectory(machine.files, "/af", data);
  ASSERT_EQ(RunInProcess(machine, {ProgramTag::Dos, FormatGeneration::Pre500}, {"-G5", "-N", "-A/af", "-S/af"},
                         "/af", &machine.files),
            0);

  const std::string nodes = testing::ReportAsText(*machine.files.Contents("/af/N0000005.TXT"));
  EXPECT_NE(nodes.find("│ Unknown                          │ 1:1/3.0             │     5 │ 10737418235 │\n"
                       "│ Unknown                          │ 1:1/1.0             │     2 │ 4294967294 │\n"
                       "│ Unknown                          │ 1:1/2.0             │     1 │          5 │\n"),
            std::string::npos)
      << nodes;
  EXPECT_NE(nodes.find("│ Totally 3 nodes sended 15032385534 bytes (14336.0 MB) in 8 files "), std::string::npos)
      << nodes;
  const std::string files = testing::ReportAsText(*machine.files.Contents("/af/F0000005.TXT"));
  EXPECT_NE(files.find("│ Totally found 15032385534 bytes (14336.0 MB) in 8 files"), std::string::npos) << files;
  EXPECT_NE(ScreenText(machine.console).find("Totally found 15032385534 bytes (14336.0 MB) in 8 files"),
            std::string::npos);
  // The progress block stands as it was before the last entry was counted.
  EXPECT_NE(ScreenText(machine.console).find("Bytes found............: 12884901887 bytes"), std::string::npos)
      << ScreenText(machine.console);
}

}  // namespace
}  // namespace welkor

namespace welkor {
namespace {

TEST(StatisticsRun, NodeReportListsTheFirst1000SendersButCountsEveryFile) {
  testing::AllfixData data;
  data.areas = {{"NODELIST", 5}};
  for (uint16_t node = 1; node <= 1001; ++node) {
    data.stats.push_back({"NODELIST", testing::PackDosDateTime(1997, 3, 5), "N.ZIP", node, {2, 2, node, 0}});
  }
  testing::ToolkitOnMachine machine;
  testing::AddAllfixDirectory(machine.files, "/af", data);
  ASSERT_EQ(RunInProcess(machine, {ProgramTag::Dos, FormatGeneration::Pre500}, {"-G5", "-N", "-A/af", "-S/af"}, "/af",
                         &machine.files),
            0);

  const std::string report = testing::ReportAsText(*machine.files.Contents("/af/N0000005.TXT"));
  // Largest first: the 1001st sender (1001 bytes) was left out.
  EXPECT_NE(report.find("│ Unknown                          │ 2:2/1000.0          │     1 │       1000 │\n"
                        "│ Unknown                          │ 2:2/999.0           │     1 │        999 │\n"),
            std::string::npos);
  EXPECT_EQ(report.find("2:2/1001.0"), std::string::npos);
  EXPECT_NE(report.find("│ Totally 1000 nodes sended 501501 bytes (489.7 KB) in 1001 files"),
            std::string::npos);
}

}  // namespace
}  // namespace welkor

// Failures of the host while the run reads Allfix's files.
namespace welkor {
namespace {

using testing::FaultyFileSystem;
using testing::FileOperation;
using testing::RunInMemory;
using Names = std::vector<std::string>;

TEST(StatisticsRun, AFailingAllfixFileEndsTheRunAndKeepsTheReports) {
  const struct {
    FileOperation operation;
    int error;
  } faults[] = {{FileOperation::OpenAt, EIO},     {FileOperation::OpenAt, EMFILE}, {FileOperation::OpenAt, ENFILE},
                {FileOperation::OpenAt, ENOMEM},  {FileOperation::ReadAt, EIO},  {FileOperation::StatOpen, EIO},
                // Held open by another program (Windows: a sharing or lock violation).
                {FileOperation::OpenAt, EBUSY},   {FileOperation::ReadAt, EBUSY}};
  for (testing::AllfixFile file : testing::kAllfixFiles) {
    const std::string name(testing::AllfixFileName(file));
    for (const auto& fault : faults) {
      SCOPED_TRACE(name + " " + std::string(OperationName(fault.operation)) + " " + std::to_string(fault.error));
      RunInMemory run;
      FaultyFileSystem faulty(run.machine.files);
      faulty.onlyFile = name;
      faulty.counted = {fault.operation};
      faulty.fault = {1, fault.error, false, true};  // the file keeps failing
      faulty.protectedNames = testing::AllfixFileNames();
      EXPECT_EQ(run.Run(faulty), 99);
      EXPECT_TRUE(faulty.faultHit());
      EXPECT_EQ(run.ColourOf(name + " could not be read !"), 0x0C);
      EXPECT_TRUE(run.ReportsAsBefore());
      EXPECT_FALSE(faulty.protectedFileWritten());
    }
  }
}

// A file that may not be read is as good as missing: the run gives the
// same result as without it.
TEST(StatisticsRun, AnUnreadableAllfixFileCountsAsMissing) {
  for (testing::AllfixFile file : testing::kAllfixFiles) {
    const std::string name(testing::AllfixFileName(file));
    SCOPED_TRACE(name);
    RunInMemory missing;
    missing.machine.files.Remove("/fido/allfix/" + (file == testing::AllfixFile::StatIndex    ? "statfile.idx"
                                                    : file == testing::AllfixFile::AreaIndex ? "FAreas.Idx"
                                                                                              : name));
    const int missingExit = missing.Run(missing.machine.files);

    RunInMemory refused;
    FaultyFileSystem faulty(refused.machine.files);
    faulty.onlyFile = name;
    faulty.counted = {FileOperation::OpenAt};
    faulty.fault = {1, EACCES, false, true};
    EXPECT_EQ(refused.Run(faulty), missingExit);
    EXPECT_TRUE(faulty.faultHit());
    EXPECT_EQ(refused.Report("F0000005.TXT"), missing.Report("F0000005.TXT"));
    EXPECT_EQ(refused.Report("N0000005.TXT"), missing.Report("N0000005.TXT"));
    EXPECT_EQ(ScreenText(refused.machine.console), ScreenText(missing.machine.console));
    const bool statistics = file == testing::AllfixFile::StatIndex || file == testing::AllfixFile::StatData;
    EXPECT_EQ(missingExit, statistics ? 99 : 0);
    if (statistics) {
      EXPECT_EQ(refused.ColourOf(name + " not found !"), 0x07);
      EXPECT_TRUE(refused.ReportsAsBefore());
    }
  }
}

// Allfix's directory and the reports' as a Windows user types them (a
// drive's current directory, another drive, a share, any letter case) give
// the reports of the same run on POSIX.
TEST(StatisticsRun, WindowsPathsGiveTheSameReports) {
  RunInMemory posix;
  ASSERT_EQ(posix.Run(posix.machine.files), 0);
  const struct {
    const char* allfix;
    const char* stats;
  } cases[] = {
      {"-AC:\\FIDO\\ALLFIX", "-SD:\\STATS"},
      {"-Ac:allfix", "-Sd:/stats/"},  // C:'s current directory is \FIDO
      {"-A\\\\SRV\\SHARE\\ALLFIX", "-S\\\\srv\\share\\stats"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.allfix) + " " + c.stats);
    testing::ToolkitOnMachine machine;
    testing::MemoryFileSystem& files = machine.files;
    files.syntax = kWindowsPaths;
    files.driveDirectories = {{"C:", "FIDO"}};
    for (const char* allfix : {"C:\\FIDO\\ALLFIX", "\\\\SRV\\SHARE\\ALLFIX"}) {
      testing::AddAllfixDirectory(files, allfix, testing::NodelistFixture(),
                                  testing::NodelistFixtureOptions(FormatGeneration::Pre500));
    }
    files.AddDirectory("D:\\STATS");
    files.AddDirectory("\\\\SRV\\SHARE\\STATS");
    EXPECT_EQ(testing::RunInProcess(machine, {ProgramTag::Dos, FormatGeneration::Pre500},
                                    {"-G5", "-D7", "-N", c.allfix, c.stats},
                                    "C:\\FIDO", &files),
              0);
    const std::string stats = std::string(c.stats).substr(2);
    EXPECT_EQ(files.Contents(stats + "\\F0000005.TXT"), posix.Report("F0000005.TXT"));
    EXPECT_EQ(files.Contents(stats + "\\N0000005.TXT"), posix.Report("N0000005.TXT"));
  }
}


// The generation check reads the head of four files before the run reads
// them: a failure there ends the run as one of the run's own reads would,
// though a second reading would succeed.
TEST(StatisticsRun, AFailingReadOfTheGenerationCheckEndsTheRun) {
  for (const char* name : {"FAREAS.IDX", "GRPFILE.IDX", "STATFILE.IDX", "STATFILE.FIX"}) {
    SCOPED_TRACE(name);
    RunInMemory run;
    FaultyFileSystem faulty(run.machine.files);
    faulty.onlyFile = name;
    faulty.counted = {FileOperation::ReadAt};
    faulty.fault = {1, EIO};
    EXPECT_EQ(run.Run(faulty), 99);
    EXPECT_TRUE(faulty.faultHit());
    EXPECT_EQ(run.ColourOf(std::string(name) + " could not be read !"), 0x0C);
    EXPECT_TRUE(run.ReportsAsBefore());
  }
}

// An Allfix file that is a FIFO is never opened: its kind is known from
// its entry, and the run goes on as without the file.
TEST(StatisticsRun, AFifoInPlaceOfAnAllfixFileIsNeverOpened) {
  RunInMemory missing;
  missing.machine.files.Remove("/fido/allfix/NODEFILE.FIX");
  ASSERT_EQ(missing.Run(missing.machine.files), 0);
  RunInMemory fifo;
  fifo.machine.files.Remove("/fido/allfix/NODEFILE.FIX");
  fifo.machine.files.AddFifo("/fido/allfix/NODEFILE.FIX");
  FaultyFileSystem faulty(fifo.machine.files);
  faulty.onlyFile = "NODEFILE.FIX";
  faulty.counted = {FileOperation::OpenAt};
  faulty.fault = {1, EIO};  // an opening would end the run
  EXPECT_EQ(fifo.Run(faulty), 0);
  EXPECT_FALSE(faulty.faultHit());
  EXPECT_EQ(fifo.Report("N0000005.TXT"), missing.Report("N0000005.TXT"));
}

TEST(StatisticsRun, EveryCallInterruptedOnceChangesNothing) {
  RunInMemory plain;
  ASSERT_EQ(plain.Run(plain.machine.files), 0);
  RunInMemory interrupted;
  FaultyFileSystem faulty(interrupted.machine.files);
  faulty.interruptEveryCall = true;
  EXPECT_EQ(interrupted.Run(faulty), 0);
  EXPECT_EQ(interrupted.Report("F0000005.TXT"), plain.Report("F0000005.TXT"));
  EXPECT_EQ(interrupted.Report("N0000005.TXT"), plain.Report("N0000005.TXT"));
  EXPECT_EQ(interrupted.machine.files.Names("/fido/stats"), (Names{"F0000005.TXT", "N0000005.TXT"}));
}

TEST(StatisticsRun, ARecordPastTheEndIsSkippedNotAFailure) {
  RunInMemory run;
  FaultyFileSystem faulty(run.machine.files);  // nothing fails: the fixture indexes past the end
  EXPECT_EQ(run.Run(faulty), 0);
  EXPECT_EQ(run.machine.files.Names("/fido/stats"), (Names{"F0000005.TXT", "N0000005.TXT"}));
  EXPECT_NE(run.Report("F0000005.TXT"), "the file report before");
}

}  // namespace
}  // namespace welkor

// The node report is written whole before the file report replaces the
// earlier one, and the two are put in place together: a node report that
// cannot be written or put in place leaves both as they were.
namespace welkor {
namespace {

// Runs with `error` at each operation of kind `operation` in turn until one
// falls on `report` (its temporary file, or the earlier report kept aside or
// replaced), and hands that run to `check`. False when none does.
template <typename Check>
bool FailFirstOn(const std::string& report, testing::FileOperation operation, int error, Check check) {
  for (int64_t k = 1; k < 1000; ++k) {
    testing::RunInMemory run;
    testing::FaultyFileSystem faulty(run.machine.files);
    faulty.counted = {operation};
    faulty.fault = {k, error};
    std::vector<std::string> errors;
    const int exitCode = run.Run(faulty, &errors);
    if (faulty.operations() < k) return false;
    if (faulty.faultPath().find(report) == std::string::npos) continue;
    check(run, exitCode, errors);
    return true;
  }
  return false;
}

TEST(StatisticsRun, ANodeReportNotWrittenKeepsTheEarlierFileReportToo) {
  const struct {
    testing::FileOperation operation;
    int error;
  } faults[] = {{testing::FileOperation::CreateExclusiveAt, EACCES},
                {testing::FileOperation::Write, ENOSPC},
                {testing::FileOperation::Sync, EIO},
                {testing::FileOperation::LinkAt, EIO},
                {testing::FileOperation::RenameAt, EIO}};
  for (const auto& fault : faults) {
    SCOPED_TRACE(std::string(OperationName(fault.operation)));
    EXPECT_TRUE(FailFirstOn("N0000005.TXT", fault.operation, fault.error,
                            [](testing::RunInMemory& run, int exitCode, const std::vector<std::string>&) {
                              EXPECT_EQ(exitCode, 99);
                              EXPECT_EQ(run.ColourOf("N0000005.TXT could not be written !"), 0x0C);
                              EXPECT_TRUE(run.ReportsAsBefore());
                            }));
  }
}

// A write or sync of a report that fails is named with the system's reason
// (a full disk, a file too large for the volume), not only as a failure.
TEST(StatisticsRun, AFailedWriteOfAReportNamesItsReason) {
  const struct {
    testing::FileOperation operation;
    int error;
  } faults[] = {{testing::FileOperation::Write, EFBIG},
                {testing::FileOperation::Write, ENOSPC},
                {testing::FileOperation::Sync, EIO}};
  for (const auto& fault : faults) {
    for (const std::string report : {"F0000005.TXT", "N0000005.TXT"}) {
      SCOPED_TRACE(report + ": " + std::string(OperationName(fault.operation)) + " " + std::strerror(fault.error));
      const std::string expected =
          report + " could not be written: /fido/stats/" + report + ": " + std::strerror(fault.error);
      EXPECT_TRUE(FailFirstOn(report, fault.operation, fault.error,
                              [&](testing::RunInMemory& run, int exitCode, const std::vector<std::string>& errors) {
                                EXPECT_EQ(exitCode, 99);
                                ASSERT_FALSE(errors.empty());
                                EXPECT_NE(errors.back().find(expected), std::string::npos) << errors.back();
                                EXPECT_TRUE(run.ReportsAsBefore());
                              }));
    }
  }
}

// Root works as the sysop who owns the directories; where the host refuses
// that switch of identity, the run is refused with the reason, not left to
// go on as root or to fail without a word, and the reports stay as they were.
TEST(StatisticsRun, AnIdentitySwitchRefusedByTheHostEndsTheRunWithItsReason) {
  const struct {
    bool allfixTheSysops;  // else only the reports' directory is the sysop's
    int error;
    const char* expected;
  } cases[] = {
      {true, EPERM, "FAREAS.IDX could not be read: /fido: the host refused to let the run work as "},
      {true, EINVAL, "FAREAS.IDX could not be read: /fido: the host refused to let the run work as "},
      {false, EPERM, "F0000005.TXT could not be written: /fido/stats: the host refused to let the run work as "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.allfixTheSysops ? "Allfix's" : "reports'") + " " + std::strerror(c.error));
    testing::RunInMemory run;
    testing::MemoryFileSystem& memory = run.machine.files;
    if (!c.allfixTheSysops) {
      for (const char* path : {"/", "/fido", "/fido/allfix"}) memory.SetOwner(path, 0, 0);
      for (const std::string& name : memory.Names("/fido/allfix")) memory.SetOwner("/fido/allfix/" + name, 0, 0);
    }
    memory.user = 0;
    testing::FaultyFileSystem faulty(memory);
    faulty.identitySwitchError = c.error;
    std::vector<std::string> errors;
    EXPECT_EQ(run.Run(faulty, &errors), 99);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.expected), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(std::string(" there: ") + std::strerror(c.error)), std::string::npos) << errors[0];
    EXPECT_TRUE(run.ReportsAsBefore());
  }
}

}  // namespace
}  // namespace welkor

namespace welkor {
namespace {

// Each configuration file is opened a fixed number of times per run, never
// once per statistics entry: once for the lookups' snapshot, and FAREAS.IDX
// and GRPFILE.IDX once more for the start-up check that tells Allfix's two
// generations apart (which reads a few kilobytes from their start).
TEST(StatisticsRun, ConfigurationFilesAreOpenedOncePerRunNotPerEntry) {
  const struct {
    const char* name;
    int64_t opens;
  } files[] = {{"FAREAS.IDX", 2}, {"GRPFILE.IDX", 2}, {"NODEFILE.FIX", 1}, {"SETUP.FIX", 1}};
  for (const auto& file : files) {
    testing::RunInMemory run;
    testing::FaultyFileSystem counting(run.machine.files);
    counting.onlyFile = file.name;
    counting.counted = {testing::FileOperation::OpenAt};
    ASSERT_EQ(run.Run(counting), 0);
    ASSERT_NE(run.Report("N0000005.TXT"), testing::RunInMemory::kNodeReportBefore);
    EXPECT_EQ(counting.operations(), file.opens) << file.name;
  }
}

}  // namespace
}  // namespace welkor

namespace welkor {
namespace {

const BuildConfig kDosPre500{ProgramTag::Dos, FormatGeneration::Pre500};

// The lines of `errors` that hold `part`.
std::vector<std::string> LinesWith(const std::vector<std::string>& errors, std::string_view part) {
  std::vector<std::string> lines;
  for (const std::string& line : errors) {
    if (line.find(part) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

// With -N and no file kept, an older node report stays, and standard error
// says that it is not this run's, with the date its header gives.
TEST(StatisticsRun, AnOlderNodeReportLeftBesideAReportOfNoFilesIsNamed) {
  const std::string header = "\xda\xc4\xc4\xbf\r\n\xb3 Welkor V1.11 DOS  - Allfix-Node-Statistics   18.12.2026 \xb3\r\n";
  const std::string stale = "welkor: no file was kept, so N0000009.TXT was not written; the older N0000009.TXT";
  struct Case {
    const char* what;
    std::vector<std::string> arguments;
    std::optional<std::string> older;  // N0000009.TXT before the run
    std::vector<std::string> lines;
  } cases[] = {
      {"a report with its header", {"-G9", "-N"}, header, {stale + " of 18.12.2026 is left as it was"}},
      {"a file without a date", {"-G9", "-N"}, "the node report before", {stale + " is left as it was"}},
      {"an empty file", {"-G9", "-N"}, "", {stale + " is left as it was"}},
      {"none before", {"-G9", "-N"}, std::nullopt, {}},
      {"no node report asked for", {"-G9"}, header, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::RunInMemory run;
    if (c.older) run.machine.files.AddFile("/fido/stats/N0000009.TXT", *c.older);
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"-D7", "-A/fido/allfix", "-S/fido/stats"});
    std::vector<std::string> errors;
    EXPECT_EQ(RunInProcess(run.machine, kDosPre500, arguments, "/fido", &run.machine.files, &errors), 0);
    EXPECT_EQ(LinesWith(errors, "was not written"), c.lines);
    EXPECT_EQ(run.machine.files.Contents("/fido/stats/N0000009.TXT"), c.older);
    EXPECT_TRUE(run.machine.files.Contents("/fido/stats/F0000009.TXT").has_value());
  }
}

// --strict, anywhere and not counted among the five arguments, turns a note
// that the reports may not be true into a refusal: exit 99, the reports as
// they were, and a last line that says so. Without a note it changes
// nothing.
TEST(StatisticsRun, StrictRefusesARunWithDoubtsAndNothingElse) {
  const std::string refused =
      "welkor: --strict refused the run: the notes above say the reports may not be true; none was put in place, "
      "the older ones are left as they were";
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::vector<std::string> lastLines;  // the last lines of standard error
  } cases[] = {
      {{"-G5", "-D7", "-N", "-A/fido/allfix", "-S/fido/stats"}, 0, {}},
      {{"--strict", "-G5", "-D7", "-N", "-A/fido/allfix", "-S/fido/stats"}, 0, {}},
      {{"-G5", "-D7", "-N", "-A/fido/allfix", "-S/fido/stats", "--STRICT"}, 0, {}},
      {{"-G5", "-D7", "-N", "-A/fido/allfix", "--Strict", "-S/fido/stats"}, 0, {}},
      // An ignored argument; a number that is no number.
      {{"-G5", "-D7", "-A/fido/allfix", "-S/fido/stats", "-X"},
       0,
       {"welkor: argument 5 \"-X\" matches no option (-G -D -A -S -N) and is ignored"}},
      {{"-G5", "--strict", "-D7", "-A/fido/allfix", "-S/fido/stats", "-X"},
       99,
       {"welkor: argument 6 \"-X\" matches no option (-G -D -A -S -N) and is ignored", refused}},
      {{"--strict", "-G5", "-D7x", "-N", "-A/fido/allfix", "-S/fido/stats"},
       99,
       {"welkor: argument 3 \"-D7x\": \"7x\" is not a number: days 0 is taken (only today's files)", refused}},
      // A group that GRPFILE.IDX does not list, without areas: a report of
      // no files, which may be what was asked for, but not under --strict.
      {{"-G9", "-D7", "-A/fido/allfix", "-S/fido/stats", "--strict"},
       99,
       {"welkor: no area of group 9 is in FAREAS.IDX", refused}},
      // Too many arguments stay a refusal of their own.
      {{"--strict", "-G5", "-D7", "-N", "-N", "-A/fido/allfix", "-S/fido/stats"},
       99,
       {"welkor: 6 arguments given, at most 5 are allowed: nothing was run"}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.arguments) label += a + " ";
    SCOPED_TRACE(label);
    testing::RunInMemory run;
    run.MakeAllfixSound();
    std::vector<std::string> errors;
    EXPECT_EQ(RunInProcess(run.machine, kDosPre500, c.arguments, "/fido", &run.machine.files, &errors), c.exitCode);
    ASSERT_GE(errors.size(), c.lastLines.size());
    EXPECT_EQ(std::vector<std::string>(errors.end() - static_cast<std::ptrdiff_t>(c.lastLines.size()), errors.end()),
              c.lastLines);
    if (c.lastLines.empty()) {
      EXPECT_EQ(errors, std::vector<std::string>{});
    }
    EXPECT_EQ(run.ReportsAsBefore(), c.exitCode != 0);
    if (c.exitCode != 0 && c.lastLines.back() == refused) {
      EXPECT_EQ(run.ColourOf("--strict refused the run !"), 0x0C);
    }
  }
}

// The older node report of the stale case refuses a strict run too, and
// keeps both older reports.
TEST(StatisticsRun, StrictRefusesAStaleNodeReport) {
  testing::RunInMemory run;
  run.machine.files.AddFile("/fido/stats/N0000009.TXT", "the node report before");
  std::vector<std::string> errors;
  EXPECT_EQ(RunInProcess(run.machine, kDosPre500, {"-G9", "-D7", "-N", "-A/fido/allfix", "-S/fido/stats", "--strict"},
                         "/fido", &run.machine.files, &errors),
            99);
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(LinesWith(errors, "was not written").size(), 1u);
  EXPECT_EQ(errors.back().substr(0, 34), "welkor: --strict refused the run: ");
  EXPECT_EQ(run.machine.files.Contents("/fido/stats/N0000009.TXT"), "the node report before");
  EXPECT_FALSE(run.machine.files.Contents("/fido/stats/F0000009.TXT").has_value());
}

}  // namespace
}  // namespace welkor
