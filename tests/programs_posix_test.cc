// End-to-end: the four real programs, run as a batch file would run them, on
// generated Allfix directories, with the date pinned to 5 March 1997
// (POSIX only: child processes and libfaketime).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "allfix/testing/allfix_writer.h"
#include "allfix/testing/sample_data.h"
#include "process/process.h"
#include "run/program_info.h"
#include "tests/testing/golden.h"
#include "tests/testing/nodelist_fixture.h"
#include "tests/testing/program_runner.h"
#include "tests/testing/temp_dir.h"

namespace welkor::testing {
namespace {

namespace fs = std::filesystem;

// One value of the test parameter. The generation decides which Allfix files the fixture writes,
// the tag which build's help and version texts are expected.
struct Program {
  const char* name;
  FormatGeneration generation;
  const char* tag;    // as in the report titles
  const char* title;  // screen row 1
};

// The titles are spelt out because their blanks vary: the >= titles have one blank fewer before
// "Allfix", which makes up for the extra character, so all four are equally long.
const Program kPrograms[] = {
    {"welkor", FormatGeneration::Pre500, "DOS ",
     "Welkor V1.11 DOS   Allfix-File-Statistics (for Allfix < V5.00)"},
    {"welkor5", FormatGeneration::V500, "DOS ",
     "Welkor V1.11 DOS  Allfix-File-Statistics (for Allfix >= V5.00)"},
    {"welkor2", FormatGeneration::Pre500, "OS/2",
     "Welkor V1.11 OS/2  Allfix-File-Statistics (for Allfix < V5.00)"},
    {"welkor52", FormatGeneration::V500, "OS/2",
     "Welkor V1.11 OS/2 Allfix-File-Statistics (for Allfix >= V5.00)"},
};

// GoogleTest finds this by argument-dependent lookup and names the program in its messages;
// without it the parameter would be shown as raw bytes.
void PrintTo(const Program& program, std::ostream* out) { *out << program.name; }

// Each test gets a new fixture, with its own directories and data. A test first changes data_ or
// options_ if it has to, then calls WriteAllfix, then Run: changes made after WriteAllfix do not
// reach the files. The leading :: is needed, since plain testing here means welkor::testing.
class Programs : public ::testing::TestWithParam<Program> {
 protected:
  void SetUp() override {
    fs::create_directories(allfix_);
    fs::create_directories(reports_);
    options_ = NodelistFixtureOptions(GetParam().generation);
  }

  // Kept apart from SetUp so that a test can still alter the data or the options before anything
  // is written. ASSERT_TRUE needs a function returning void.
  void WriteAllfix() { ASSERT_TRUE(WriteAllfixDirectory(allfix_, data_, options_)); }

  // Runs the program with the temporary directory as its current one, so a report without -S lands
  // in dir_. Where faketime is missing no date is passed and the program sees today; tests that
  // compare dated text therefore skip first, and the others check only what holds on any day.
  ProgramResult Run(std::vector<std::string> arguments,
                    std::vector<std::pair<std::string, std::string>> environment = {}) {
    std::optional<std::string> date;
    if (FakeTimeAvailable()) date = "1997-03-05";
    return RunProgramProcess({GetParam().name, std::move(arguments), dir_.path(), std::move(environment), date});
  }

  // The texts in which the four programs' output differs, handed to ExpectGolden so that one
  // golden file can serve all of them.
  std::map<std::string, std::string> Values() const {
    return {{"TAG", GetParam().tag}, {"TITLE", GetParam().title}};
  }

  // The tag is a char pointer, so it is made a std::string first: comparing it directly with a
  // literal would compare addresses.
  BuildConfig Build() const {
    return {std::string(GetParam().tag) == "OS/2" ? ProgramTag::Os2 : ProgramTag::Dos, GetParam().generation};
  }
  // "welkor5: " and so on.
  std::string Prefix() const { return std::string(GetParam().name) + ": "; }
  // What a completed run says of the fixture's two damaged index entries
  // (one past the end of STATFILE.FIX, one before its start).
  std::string FixtureDamage() const {
    // STATFILE.FIX ends after its last record, so the expected byte is the number of records times
    // the record size, and that size depends on the generation. The two notes are compared as one
    // text, which fixes their order too: past the end first, before the start second.
    const std::size_t bytes = data_.stats.size() * StatRecordLayoutOf(GetParam().generation).bytes;
    return Prefix() + "STATFILE.FIX ends at byte " + std::to_string(bytes) +
           ": 1 of the 10 entries that STATFILE.IDX lists lie past its end and were left out\n" + Prefix() +
           "1 of the 10 entries that STATFILE.IDX lists point before the start of STATFILE.FIX and were left out\n";
  }

  // Has to stay ahead of allfix_ and reports_: members are initialised in the order of their
  // declaration, and both paths are made from dir_.
  TempDir dir_;
  fs::path allfix_ = dir_ / "AllFix";
  fs::path reports_ = dir_ / "stats";
  AllfixData data_ = NodelistFixture();
  WriterOptions options_;
};

TEST_P(Programs, CompletedRunWritesBothReports) {
  if (!FakeTimeAvailable()) GTEST_SKIP() << "needs faketime to pin the date";
  WriteAllfix();
  // The option letters are in lower case here and in upper case in the other tests, so both
  // spellings are covered. The number after -g becomes the seven digits of the report names: 5
  // gives F0000005.TXT and N0000005.TXT.
  const ProgramResult result = Run({"-g5", "-d7", "-N", "-A" + allfix_.string(), "-S" + reports_.string()});
  EXPECT_EQ(result.exitCode, 0);
  ExpectGolden(result.output, "screen-run.txt", Values());
  ExpectGolden(ReportAsText(ReadWholeFile(reports_ / "F0000005.TXT")), "F0000005.TXT", Values());
  ExpectGolden(ReportAsText(ReadWholeFile(reports_ / "N0000005.TXT")), "N0000005.TXT", Values());
  // Exactly the two reports: a temporary or lock file left behind would raise the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(reports_), fs::directory_iterator()), 2);
  // The damaged index entries are reported, yet the run still counts as completed with exit code
  // 0.
  EXPECT_EQ(result.errors, FixtureDamage());
}

TEST_P(Programs, AllfixFromTheEnvironmentAndReportsInTheCurrentDirectory) {
  if (!FakeTimeAvailable()) GTEST_SKIP() << "needs faketime to pin the date";
  WriteAllfix();
  // Without -A the directory comes from AF, without -S the report goes to the current directory,
  // and without -N there must be no node report.
  const ProgramResult result = Run({"-G5", "-D7"}, {{"AF", allfix_.string()}});
  EXPECT_EQ(result.exitCode, 0);
  ExpectGolden(ReportAsText(ReadWholeFile(dir_ / "F0000005.TXT")), "F0000005.TXT", Values());
  EXPECT_FALSE(fs::exists(dir_ / "N0000005.TXT"));
}

// A statistics path relative to the current directory, "..", puts the
// reports in the parent directory and nowhere else; "nowhere\.." is not
// taken for it.
TEST_P(Programs, ReportsInTheParentDirectoryThroughDotDot) {
  if (!FakeTimeAvailable()) GTEST_SKIP() << "needs faketime to pin the date";
  WriteAllfix();
  fs::create_directories(dir_ / "work");
  // Called directly rather than through Run, which would make dir_ the current directory; from
  // dir_/work, ".." leads to dir_, where the reports are looked for.
  const ProgramResult result = RunProgramProcess(
      {GetParam().name, {"-G5", "-D7", "-N", "-A" + allfix_.string(), "-S.."}, dir_ / "work", {}, "1997-03-05"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(fs::exists(dir_ / "F0000005.TXT"));
  EXPECT_TRUE(fs::exists(dir_ / "N0000005.TXT"));
  EXPECT_TRUE(fs::is_empty(dir_ / "work"));

  // ".." after a directory that is not there reaches nothing.
  fs::remove(dir_ / "F0000005.TXT");
  // The first run's file report was removed beforehand, so one found afterwards could only come
  // from this run. The doubled backslash is C++ escaping: the program receives a single one.
  const ProgramResult nowhere = RunProgramProcess(
      {GetParam().name, {"-G5", "-D7", "-A" + allfix_.string(), "-Snowhere\\.."}, dir_ / "work", {}, "1997-03-05"});
  EXPECT_EQ(nowhere.exitCode, 99);
  EXPECT_FALSE(fs::exists(dir_ / "F0000005.TXT"));
}

TEST_P(Programs, NoKeptRecordWritesAnEmptyReportAndLeavesTheNodeReportAlone) {
  if (!FakeTimeAvailable()) GTEST_SKIP() << "needs faketime to pin the date";
  WriteAllfix();
  // Both older reports are there to show the difference: the file report must be replaced by the
  // golden text, while the node report keeps its content although -N is given.
  WriteWholeFile(reports_ / "N0000009.TXT", "old node report");
  WriteWholeFile(reports_ / "F0000009.TXT", "old file report");
  const ProgramResult result = Run({"-G9", "-D7", "-N", "-A" + allfix_.string(), "-S" + reports_.string()});
  EXPECT_EQ(result.exitCode, 0);
  ExpectGolden(ReportAsText(ReadWholeFile(reports_ / "F0000009.TXT")), "F0000009.TXT", Values());
  EXPECT_EQ(ReadWholeFile(reports_ / "N0000009.TXT"), "old node report");
}

TEST_P(Programs, EmptyStatisticsIndexHasNoProgressBlock) {
  if (!FakeTimeAvailable()) GTEST_SKIP() << "needs faketime to pin the date";
  // The index is left with no whole entry but is not zero bytes long, so the program has to count
  // whole entries and cannot go by the file size alone.
  data_.stats.clear();
  options_.indexPositions.reset();
  options_.File(AllfixFile::StatIndex).trailing = "1234567";  // a partial entry is no entry
  WriteAllfix();
  const ProgramResult result = Run({"-G5", "-D7", "-A" + allfix_.string(), "-S" + reports_.string()});
  EXPECT_EQ(result.exitCode, 0);
  ExpectGolden(result.output, "screen-empty.txt", Values());
}

// Each row is a run that must end with 99, checked by its screen and by its last line on standard
// error. There is no skip for a missing faketime, so the screens compared here must not depend on
// the date.
TEST_P(Programs, EveryRefusalEndsWith99) {
  struct Case {
    const char* golden;
    std::vector<std::string> arguments;
    std::vector<std::pair<std::string, std::string>> environment;
    std::string reason;  // the last line on standard error, after "<program>: "
  };
  WriteAllfix();
  const fs::path empty = dir_ / "empty";
  fs::create_directories(empty);
  // An index without a data file: the run gets past the check for STATFILE.IDX and is refused for
  // the missing STATFILE.FIX instead.
  const fs::path onlyIndex = dir_ / "onlyindex";
  fs::create_directories(onlyIndex);
  WriteWholeFile(onlyIndex / "STATFILE.IDX", "");
  const std::string a = "-A" + allfix_.string();
  // The reasons count arguments from 1, so "-X" after five others is argument 6. Two rows share
  // screen-no-allfix.txt: the screen is the same whether AF is unset or overridden by an empty -A,
  // and only standard error tells the two apart.
  const Case cases[] = {
      {"screen-usage.txt", {}, {},
       "no arguments: the usage is on the screen; " + std::string(GetParam().name) + " --help tells more"},
      {"screen-title.txt", {"-G5", "-D7", "-N", a, "-S/tmp", "-X"}, {},
       "argument 6 \"-X\" matches no option (-G -D -A -S -N)"},
      {"screen-no-allfix.txt", {"-G5", "-D7"}, {},
       "Allfix configuration not found: no -A<Allfix path> is given and AF is not set"},
      {"screen-no-allfix.txt", {"-G5", "-A"}, {{"AF", allfix_.string()}},
       "Allfix configuration not found: argument 2 \"-A\" names no directory, and it overrides AF"},
      {"screen-no-index.txt", {"-G5", "-A" + empty.string(), "-S" + reports_.string()}, {},
       "STATFILE.IDX not found: " + empty.string() + " holds no file of that name"},
      {"screen-no-data.txt", {"-G5", "-A" + onlyIndex.string(), "-S" + reports_.string()}, {},
       "STATFILE.FIX not found: " + onlyIndex.string() + " holds no file of that name"},
      {"screen-no-report.txt", {"-G5", a, "-S" + (dir_ / "missing").string()}, {},
       "F0000005.TXT could not be written: " + dir_.path().string() + "/missing does not exist"},
  };
  for (const Case& c : cases) {
    const ProgramResult result = Run(c.arguments, c.environment);
    EXPECT_EQ(result.exitCode, 99) << c.golden;
    ExpectGolden(result.output, c.golden, Values());
    ASSERT_FALSE(result.errors.empty()) << c.golden;
    // Starts the search before the final newline, so it finds the one that ends the line before.
    // For "a\nb\n" (size 4) it searches back from 2, finds 1 and yields 2, the start of "b\n".
    // With a single line rfind returns npos, and npos + 1 wraps to 0, the start of the text.
    // Earlier notes are thus allowed but not compared.
    const std::size_t lastLine = result.errors.rfind('\n', result.errors.size() - 2) + 1;
    EXPECT_EQ(result.errors.substr(lastLine), Prefix() + c.reason + "\n") << c.golden;
  }
  // Looked at once after all rows: no refused run may have left a file in the reports directory
  // that some of them name.
  EXPECT_TRUE(fs::is_empty(reports_));
}

TEST_P(Programs, HelpAndVersionAloneOnlyWriteTheirText) {
  WriteAllfix();
  // With AF set an ordinary run would find its files and write F0000000.TXT, the report of group
  // 0, so the absence of that file shows that no run took place.
  const std::vector<std::pair<std::string, std::string>> af = {{"AF", allfix_.string()}};
  const std::pair<const char*, std::string> requests[] = {
      {"--help", HelpText(Build())}, {"-H", HelpText(Build())},        {"-?", HelpText(Build())},
      {"/?", HelpText(Build())},     {"--VERSION", VersionText(Build())},
  };
  for (const auto& [word, text] : requests) {
    const ProgramResult result = Run({word}, af);
    EXPECT_EQ(result.exitCode, 0) << word;
    EXPECT_EQ(result.output, text) << word;  // no screen
    EXPECT_EQ(result.errors, "") << word;
    EXPECT_FALSE(fs::exists(dir_ / "F0000000.TXT")) << word;
  }
  // Beside other arguments the word is one that matches no option.
  const ProgramResult result = Run({"-G5", "--help"}, af);
  // The unmatched word is reported but does not stop the run, which goes on with group 5.
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(fs::exists(dir_ / "F0000005.TXT"));
  EXPECT_NE(result.errors.find(Prefix() + "argument 2 \"--help\" matches no option"), std::string::npos)
      << result.errors;
}

// A directory of the other generation's files is refused before any report
// is touched, with the program to use; one file of the other generation
// among this one's is only named.
TEST_P(Programs, AllfixFilesOfTheOtherGenerationAreRefused) {
  const BuildConfig other = OtherGeneration(Build());
  const std::string use = ": use " + std::string(ProgramName(other)) + "\n";
  for (const FormatGeneration generation : {FormatGeneration::Pre500, FormatGeneration::V500}) {
    // Written anew in each round, because the round with this program's own generation may replace
    // them, and the other round needs known contents to compare with.
    WriteWholeFile(reports_ / "F0000001.TXT", "older file report");
    WriteWholeFile(reports_ / "N0000001.TXT", "older node report");
    const fs::path sample = dir_ / (generation == FormatGeneration::V500 ? "v500" : "pre500");
    fs::create_directories(sample);
    // The sample is dated around the day the programs see: 5 March 1997
    // under faketime, else today (a sanitized build runs without it).
    const CalendarDate today = FakeTimeAvailable() ? CalendarDate{1997, 3, 5} : HostToday();
    ASSERT_TRUE(WriteAllfixDirectory(sample, SampleData(today, generation), SampleWriterOptions(generation)));
    // Both rounds use the same arguments, so the generation of the files is the only thing that
    // decides between a report and a refusal.
    const ProgramResult result = Run({"-G1", "-D30", "-N", "-A" + sample.string(), "-S" + reports_.string()});
    if (generation == GetParam().generation) {
      // The sample is sound: nothing to say, with or without --strict.
      EXPECT_EQ(result.exitCode, 0);
      EXPECT_EQ(result.errors, "") << sample;
      const ProgramResult strict =
          Run({"-G1", "-D30", "--strict", "-N", "-A" + sample.string(), "-S" + reports_.string()});
      EXPECT_EQ(strict.exitCode, 0);
      EXPECT_EQ(strict.errors, "") << sample;
      // The loop has just two generations, so from here on the sample is of the other one. For
      // welkor, which reads the older files, the text expected below is ">= V5.00".
      continue;
    }
    EXPECT_EQ(result.exitCode, 99);
    const std::string versions = other.generation == FormatGeneration::V500 ? ">= V5.00" : "< V5.00";
    EXPECT_NE(result.output.find("Files of Allfix " + versions + " found !"), std::string::npos) << result.output;
    EXPECT_EQ(result.errors, Prefix() + "Files of Allfix " + versions + " found: " + sample.string() +
                                 " holds files of " + std::string(AllfixVersionsText(other.generation)) +
                                 " (FAREAS.IDX, GRPFILE.IDX, STATFILE.FIX), which " + GetParam().name +
                                 " does not read" + use);
    EXPECT_EQ(ReadWholeFile(reports_ / "F0000001.TXT"), "older file report");
    EXPECT_EQ(ReadWholeFile(reports_ / "N0000001.TXT"), "older node report");
  }

  // FAREAS.IDX of the other generation beside this generation's files.
  const fs::path mixed = dir_ / "mixed";
  fs::create_directories(mixed);
  // The date may be fixed here, unlike in the loop: the checks below look at the exit code and the
  // notes, not at what the report contains.
  const AllfixData data = SampleData({1997, 3, 5}, GetParam().generation);
  ASSERT_TRUE(WriteAllfixDirectory(mixed, data, SampleWriterOptions(GetParam().generation)));
  WriterOptions theirs;
  theirs.generation = other.generation;
  // On a case-sensitive file system the two spellings are two files. The lower-case one has to go,
  // or the index would be there in both generations.
  fs::remove(mixed / "fareas.idx");
  // The same data encoded for the other generation, so this file differs from its neighbours in
  // format and not in what it describes.
  WriteWholeFile(mixed / "FAREAS.IDX", AllfixFileBytes(AllfixFile::AreaIndex, data, theirs));
  const ProgramResult result = Run({"-G1", "-D30", "-N", "-A" + mixed.string(), "-S" + reports_.string()});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.errors.starts_with(Prefix() + "FAREAS.IDX is of ")) << result.errors;
  EXPECT_NE(result.errors.find(use), std::string::npos) << result.errors;

  // Under --strict that file refuses the run, and the reports stay.
  const std::string before = ReadWholeFile(reports_ / "F0000001.TXT");
  const ProgramResult strict =
      Run({"--strict", "-G1", "-D30", "-N", "-A" + mixed.string(), "-S" + reports_.string()});
  EXPECT_EQ(strict.exitCode, 99);
  EXPECT_TRUE(strict.errors.starts_with(Prefix() + "FAREAS.IDX is of ")) << strict.errors;
  EXPECT_TRUE(strict.errors.ends_with(Prefix() + "--strict refused the run: the notes above say the reports may "
                                      "not be true; none was put in place, the older ones are left as they were\n"))
      << strict.errors;
  EXPECT_EQ(ReadWholeFile(reports_ / "F0000001.TXT"), before);
}

// AF set and a mistyped option as the only argument: a report of group 0
// for today, with the mistakes on standard error; --strict refuses it.
TEST_P(Programs, StrictRefusesARunOfMistypedArguments) {
  WriteAllfix();
  const std::vector<std::pair<std::string, std::string>> af = {{"AF", allfix_.string()}};
  // --strict is itself counted, which makes "-v" argument 2. This run comes before the one without
  // --strict, because that one creates the F0000000.TXT whose absence is checked here.
  const ProgramResult strict = Run({"--strict", "-v"}, af);
  EXPECT_EQ(strict.exitCode, 99);
  EXPECT_TRUE(strict.errors.starts_with(Prefix() + "argument 2 \"-v\" matches no option")) << strict.errors;
  EXPECT_NE(strict.errors.find("--strict refused the run"), std::string::npos) << strict.errors;
  EXPECT_NE(strict.output.find("--strict refused the run !"), std::string::npos) << strict.output;
  EXPECT_FALSE(fs::exists(dir_ / "F0000000.TXT"));

  const ProgramResult loose = Run({"-v"}, af);
  EXPECT_EQ(loose.exitCode, 0);
  EXPECT_EQ(loose.errors.find("--strict"), std::string::npos) << loose.errors;
  EXPECT_TRUE(fs::exists(dir_ / "F0000000.TXT"));
}

TEST_P(Programs, OnlyTheOs2ProgramsFindAfInAnyLetterCase) {
  WriteAllfix();
  // POSIX environment names are case-sensitive, so "Af" is not AF to a plain lookup. The OS/2
  // programs must find it all the same, and the DOS ones must end as if AF were not set.
  const ProgramResult result = Run({"-G5", "-D7"}, {{"Af", allfix_.string()}});
  if (std::string(GetParam().tag) == "OS/2") {
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_TRUE(fs::exists(dir_ / "F0000005.TXT"));
  } else {
    EXPECT_EQ(result.exitCode, 99);
  }
}

TEST_P(Programs, AHelpFileInTheCurrentDirectoryChangesNothing) {
  if (!FakeTimeAvailable()) GTEST_SKIP() << "needs faketime to pin the date";
  WriteAllfix();
  const fs::path help = dir_ / "SysHelp.Hlp";
  // The order matters, as each step builds on the one before: the second takes write permission
  // from the file the first wrote, and the third deletes that file to put a directory in its
  // place. The length 13 is given because the text begins with a zero byte, where a plain C string
  // would end.
  const std::function<void()> kinds[] = {
      [&] { WriteWholeFile(help, std::string("\x00\x01 not text\r\n", 13)); },
      [&] { fs::permissions(help, fs::perms::owner_write, fs::perm_options::remove); },  // read-only
      [&] { fs::remove(help); fs::create_directory(help); },
  };
  for (const auto& makeHelp : kinds) {
    makeHelp();
    const ProgramResult result = Run({"-G5", "-D7", "-N", "-A" + allfix_.string(), "-S" + reports_.string()});
    EXPECT_EQ(result.exitCode, 0);
    // The golden screen is that of a run without any such file, so the help file must not leave a
    // trace on it.
    ExpectGolden(result.output, "screen-run.txt", Values());
  }
}

TEST_P(Programs, AReportThatCannotBeWrittenIsAFailure) {
  if (!FakeTimeAvailable()) GTEST_SKIP() << "needs faketime to pin the date";
  WriteAllfix();
  // The node report's name is taken by a directory: the failure shows
  // below the totals, "Done." is missing, and the file report is not put in
  // place either (the two reports come together or not at all).
  fs::create_directory(reports_ / "N0000005.TXT");
  ProgramResult result = Run({"-G5", "-D7", "-N", "-A" + allfix_.string(), "-S" + reports_.string()});
  EXPECT_EQ(result.exitCode, 99);
  ExpectGolden(result.output, "screen-no-node-report.txt", Values());
  // This failure comes late: the statistics have been read by then, so the notes on the damaged
  // entries stand before it.
  EXPECT_EQ(result.errors, FixtureDamage() + Prefix() + "N0000005.TXT could not be written: " +
                               (reports_ / "N0000005.TXT").string() + " is a directory\n");
  EXPECT_FALSE(fs::exists(reports_ / "F0000005.TXT"));

  // A read-only file report stays as it was; the run stops before the header.
  fs::remove(reports_ / "N0000005.TXT");
  WriteWholeFile(reports_ / "F0000005.TXT", "last week's report");
  fs::permissions(reports_ / "F0000005.TXT", fs::perms::owner_write, fs::perm_options::remove);
  result = Run({"-G5", "-D7", "-N", "-A" + allfix_.string(), "-S" + reports_.string()});
  EXPECT_EQ(result.exitCode, 99);
  ExpectGolden(result.output, "screen-no-report.txt", Values());
  // No damage notes are expected this time, since the run ends before it reports on the
  // statistics.
  EXPECT_EQ(result.errors, Prefix() + "F0000005.TXT could not be written: " + (reports_ / "F0000005.TXT").string() +
                               " is read-only\n");
  EXPECT_EQ(ReadWholeFile(reports_ / "F0000005.TXT"), "last week's report");
  EXPECT_FALSE(fs::exists(reports_ / "N0000005.TXT"));
  // Only the old report remains, so the refused run left no temporary file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(reports_), fs::directory_iterator()), 1);
}

// Each test is run once per program and named after it, as in
// AllFour/Programs.CompletedRunWritesBothReports/welkor5. GoogleTest accepts only letters, digits
// and underscores in this last part, and the names must differ.
INSTANTIATE_TEST_SUITE_P(AllFour, Programs, ::testing::ValuesIn(kPrograms),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace welkor::testing
