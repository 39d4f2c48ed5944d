/*
 * Checks how DOS-style paths are matched to files on a case-sensitive host, and how those files
 * are then read, probed and replaced. Each test builds its own temporary directory, usually with
 * mixed-case names, and mostly passes upper-cased paths from DosPath to the code under test.
 * Reading results come back as strings through Contents, while Names shows whether a directory
 * holds exactly the expected entries. Reports go through Create, WriteLine and Commit in that
 * order, and the target must keep its old bytes until Commit succeeds. The tests need POSIX
 * permissions, FIFOs, symbolic links and resource limits.
 */
#include "host/files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include "tests/testing/temp_dir.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::TempDir;
using testing::WriteWholeFile;

// The DOS spelling a sysop's batch file hands over: upper-cased, with "\".
std::string DosPath(const fs::path& path) {
  // The whole path is upper-cased, including the temporary directory's own part, so resolving the
  // result has to match every component without regard to case, not just the last one.
  std::string text = UpperCopy(path.string());
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// Reads in pieces of at most 100 bytes until Read returns 0, so longer files are put together from
// several calls that must follow on from each other.
std::string ReadAll(InputFile& file) {
  std::string bytes;
  char chunk[100];
  while (std::size_t n = file.Read(chunk, sizeof chunk)) bytes.append(chunk, n);
  return bytes;
}

// Opens the path afresh on every call, so repeated calls see changes made in between. An empty
// file gives "", which stays distinct from "(missing)" for a failed open.
std::string Contents(std::string_view dosPath) {
  std::optional<InputFile> file = InputFile::Open(dosPath);
  return file ? ReadAll(*file) : "(missing)";
}

// Comparing the full set of names also reveals leftover temporary files, and a set makes the
// unspecified order of directory iteration harmless.
std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

TEST(Files, FindsMixedCaseNamesThroughUpperCasedPaths) {
  TempDir temp;
  fs::create_directories(temp / "Fido" / "allFix");
  WriteWholeFile(temp / "Fido" / "allFix" / "StatFile.Idx", "index");
  WriteWholeFile(temp / "Fido" / "allFix" / "fareas.idx", "areas");
  // Only the path text is joined here. No directory spelled FIDO or ALLFIX is created, so a match
  // has to come from the case-insensitive search.
  const std::string dir = DosPath(temp / "FIDO" / "ALLFIX") + "\\";

  EXPECT_EQ(Contents(dir + "STATFILE.IDX"), "index");
  EXPECT_EQ(Contents(dir + "FAREAS.IDX"), "areas");
  EXPECT_EQ(Contents(dir + "GRPFILE.IDX"), "(missing)");
  EXPECT_EQ(ResolveHostPath(dir + "FAREAS.IDX"), (temp / "Fido" / "allFix" / "fareas.idx").string());
  // The first missing component and all after it stay as given.
  EXPECT_EQ(ResolveHostPath(dir + "NEW\\SUB\\"), (temp / "Fido" / "allFix" / "NEW" / "SUB").string() + "/");
}

// Relies on a file system that can hold three names differing only in case.
TEST(Files, ExactSpellingWinsThenFirstInByteOrder) {
  TempDir temp;
  WriteWholeFile(temp / "data.txt", "lower");
  WriteWholeFile(temp / "Data.txt", "mixed");
  WriteWholeFile(temp / "DATA.TXT", "upper");
  const std::string dir = temp.path().string() + "/";
  EXPECT_EQ(Contents(dir + "data.txt"), "lower");
  EXPECT_EQ(Contents(dir + "Data.txt"), "mixed");
  EXPECT_EQ(Contents(dir + "DATA.TXT"), "upper");
  // No exact match: "DATA.TXT" < "Data.txt" < "data.txt" in byte order.
  EXPECT_EQ(Contents(dir + "dATA.TXT"), "upper");
  // With the exact name gone, the same request falls back to the first remaining match: "Data.txt"
  // comes before "data.txt" because 'D' (0x44) sorts below 'd' (0x64).
  fs::remove(temp / "DATA.TXT");
  EXPECT_EQ(Contents(dir + "dATA.TXT"), "mixed");
  EXPECT_EQ(Contents(dir + "DATA.TXT"), "mixed");
}

TEST(Files, SeparatorsAndDrivePrefix) {
  TempDir temp;
  fs::create_directories(temp / "a" / "b");
  WriteWholeFile(temp / "a" / "b" / "f.dat", "x");
  const std::string root = temp.path().string();
  const std::string expected = (temp / "a" / "b" / "f.dat").string();
  // The four spellings cover mixed separators, doubled separators, and a drive prefix in either
  // case before an absolute path. All must resolve to the one on-disk spelling.
  for (const std::string& path : {root + "\\A/B\\F.DAT", root + "//a\\\\b//f.dat", "C:" + root + "\\A\\B\\F.DAT",
                                  "c:" + DosPath(temp / "a" / "b" / "f.dat")}) {
    EXPECT_EQ(ResolveHostPath(path), expected) << path;
    EXPECT_EQ(Contents(path), "x") << path;
  }
  // "C:NAME" is relative to the current directory.
  EXPECT_EQ(ResolveHostPath("C:WELKOR-NO-SUCH-DIR\\X.TXT"), "WELKOR-NO-SUCH-DIR/X.TXT");
  // A drive prefix is dropped and the separator after it kept, so a bare drive root becomes the
  // host root. The empty path and "." pass through unchanged.
  EXPECT_EQ(ResolveHostPath("C:\\"), "/");
  EXPECT_EQ(ResolveHostPath(""), "");
  EXPECT_EQ(ResolveHostPath("."), ".");
}

TEST(Files, UnreadableDirectoryFindsOnlyTheExactSpelling) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every directory";
  TempDir temp;
  fs::create_directories(temp / "Hidden");
  WriteWholeFile(temp / "Hidden" / "Exact.Dat", "x");
  // Without read permission the directory cannot be listed, but execute permission still lets a
  // known name be opened. The exact spelling therefore works, while another spelling has no
  // listing to be matched against. Root is not held back by these bits, hence the skip above.
  fs::permissions(temp / "Hidden", fs::perms::owner_write | fs::perms::owner_exec);
  const std::string dir = temp.path().string() + "/Hidden/";
  EXPECT_EQ(Contents(dir + "Exact.Dat"), "x");
  EXPECT_EQ(Contents(dir + "EXACT.DAT"), "(missing)");
  // HIDDEN itself can still be matched, since its parent is readable; the search fails one level
  // down, at EXACT.DAT.
  EXPECT_EQ(Contents(DosPath(temp / "hidden" / "Exact.Dat")), "(missing)");
}

TEST(Files, OpensOnlyRegularFiles) {
  TempDir temp;
  fs::create_directories(temp / "Sub");
  ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
  const std::string dir = DosPath(temp.path());
  EXPECT_FALSE(InputFile::Open(dir + "\\SUB"));
  EXPECT_FALSE(InputFile::Open(dir + "\\SUB\\"));
  EXPECT_FALSE(InputFile::Open(dir + "\\PIPE"));  // and does not wait for a writer
  EXPECT_FALSE(InputFile::Open(dir));
  EXPECT_FALSE(InputFile::Open(""));
  // The explicit length of 6 keeps the NUL and the X in the string; built from the bare literal,
  // it would end after SUB.
  EXPECT_FALSE(InputFile::Open(dir + std::string("\\SUB\0X", 6)));
}

TEST(Files, SeeksAndReadsAnywhere) {
  TempDir temp;
  std::string bytes(300000, '\0');
  // The i / 251 term keeps the pattern from repeating every 256 bytes, so data read from a wrong
  // offset shows up. For example, byte 0 is 0, but byte 256 is 1792 + 1, which is 1 modulo 256.
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + i / 251);
  WriteWholeFile(temp / "Stat.Fix", bytes);
  std::optional<InputFile> file = InputFile::Open(DosPath(temp / "STAT.FIX"));
  ASSERT_TRUE(file);
  EXPECT_EQ(file->Size(), 300000);

  // Ascending records, jumps back and forth, reads across refills, a read
  // larger than any buffer, and the end of the file.
  struct Step {
    // One seek followed by one read; expected is smaller than count where the file ends first. At
    // 299990 only 10 of 76 bytes remain, and at 123457 only 176543 of 200000.
    int64_t position;
    std::size_t count, expected;
  } steps[] = {
      {0, 76, 76},          {76, 48, 48},           {8190, 76, 76},      {100, 48, 48},
      {8192 - 10, 20, 20},  {24000, 70000, 70000},  {94000, 76, 76},     {290000, 76, 76},
      {5, 1, 1},            {299990, 76, 10},       {300000, 48, 0},     {400000, 48, 0},
      {0, 300000, 300000},  {123457, 200000, 176543},
  };
  std::string got(300000, '\0');
  for (const Step& step : steps) {
    ASSERT_TRUE(file->Seek(step.position));
    EXPECT_EQ(file->Read(got.data(), step.count), step.expected) << step.position;
    // Seeking past the end succeeds and the read gives 0 bytes. substr throws for a start beyond
    // the string's size, so 400000 is clamped to 300000, where it returns an empty string.
    const std::size_t from = std::min(static_cast<std::size_t>(step.position), bytes.size());
    EXPECT_EQ(got.substr(0, step.expected), bytes.substr(from, step.expected)) << step.position;
    EXPECT_EQ(file->Position(), step.position + static_cast<int64_t>(step.expected));
  }
  // A refused seek must leave the position alone; it is still 300000 from the last step, 123457 +
  // 176543.
  EXPECT_FALSE(file->Seek(-1));
  EXPECT_EQ(file->Position(), 300000);

  // Reading on without seeking continues where the last read ended.
  ASSERT_TRUE(file->Seek(1000));
  std::string sequential;
  char record[48];
  // The position is tested before each read, so the last record may run past 60000. After 1229
  // records it is 59992, one more is read, and 1230 * 48 gives the 59040 bytes expected below.
  while (file->Position() < 60000 && file->Read(record, sizeof record) == sizeof record) {
    sequential.append(record, sizeof record);
  }
  EXPECT_EQ(sequential, bytes.substr(1000, sequential.size()));
  EXPECT_EQ(sequential.size(), 59040u);

  // A moved-to object keeps the file.
  InputFile moved = std::move(*file);
  ASSERT_TRUE(moved.Seek(3));
  EXPECT_EQ(moved.Read(record, 2), 2u);
  EXPECT_EQ(std::string(record, 2), bytes.substr(3, 2));
}

TEST(Files, SeesFilesComeAndGoBetweenOpens) {
  TempDir temp;
  fs::create_directories(temp / "AllFix");
  const std::string path = DosPath(temp / "allfix" / "fareas.idx");
  EXPECT_EQ(Contents(path), "(missing)");
  WriteWholeFile(temp / "AllFix" / "Fareas.Idx", "one");
  EXPECT_EQ(Contents(path), "one");
  // A file with the exact requested spelling takes over from the earlier match as soon as it
  // exists, and the earlier one returns once it is removed.
  WriteWholeFile(temp / "AllFix" / "FAREAS.IDX", "exact");
  EXPECT_EQ(Contents(path), "exact");
  fs::remove(temp / "AllFix" / "FAREAS.IDX");
  EXPECT_EQ(Contents(path), "one");
  fs::rename(temp / "AllFix" / "Fareas.Idx", temp / "AllFix" / "old.idx");
  EXPECT_EQ(Contents(path), "(missing)");
  // The directory itself replaced by another of a different spelling.
  fs::rename(temp / "AllFix", temp / "gone");
  EXPECT_EQ(Contents(path), "(missing)");
  fs::create_directories(temp / "ALLFIX");
  WriteWholeFile(temp / "ALLFIX" / "fareas.IDX", "two");
  EXPECT_EQ(Contents(path), "two");
}

// Directories that have not changed for a while are not listed again; a
// change still shows at the next open.
TEST(Files, NoticesChangesInDirectoriesListedBefore) {
  TempDir temp;
  fs::create_directories(temp / "AllFix");
  WriteWholeFile(temp / "AllFix" / "Fareas.Idx", "one");
  // Sets the directories' modification times an hour back, so they count as unchanged for a while.
  // The recursive iterator does not yield its starting directory, which is why temp.path() is
  // handled separately.
  const auto age = [&] {
    for (const auto& entry : fs::recursive_directory_iterator(temp.path())) {
      if (entry.is_directory()) fs::last_write_time(entry.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
    }
    fs::last_write_time(temp.path(), fs::file_time_type::clock::now() - std::chrono::hours(1));
  };
  const std::string dir = DosPath(temp / "allfix") + "\\";
  age();
  // Repeated opens give a remembered listing the chance to be used; the missing name is asked for
  // as well, so that its later creation must be noticed.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Contents(dir + "FAREAS.IDX"), "one");
  EXPECT_EQ(Contents(dir + "GRPFILE.IDX"), "(missing)");

  WriteWholeFile(temp / "AllFix" / "grpfile.idx", "groups");
  EXPECT_EQ(Contents(dir + "GRPFILE.IDX"), "groups");
  age();
  EXPECT_EQ(Contents(dir + "GRPFILE.IDX"), "groups");
  WriteWholeFile(temp / "AllFix" / "FAREAS.IDX", "exact");
  EXPECT_EQ(Contents(dir + "FAREAS.IDX"), "exact");
  age();
  EXPECT_EQ(Contents(dir + "FAREAS.IDX"), "exact");
  fs::remove(temp / "AllFix" / "FAREAS.IDX");
  EXPECT_EQ(Contents(dir + "FAREAS.IDX"), "one");
  age();
  EXPECT_EQ(Contents(dir + "FAREAS.IDX"), "one");
  fs::rename(temp / "AllFix", temp / "Elsewhere");
  fs::create_directories(temp / "ALLFIX");
  WriteWholeFile(temp / "ALLFIX" / "fareas.idx", "two");
  // The same path text now leads to a different directory that also looks old, so nothing
  // remembered about AllFix may answer for it.
  age();
  EXPECT_EQ(Contents(dir + "FAREAS.IDX"), "two");
}

TEST(Files, ReportReplacesTheTargetOnlyOnCommit) {
  TempDir temp;
  fs::create_directories(temp / "Stats");
  WriteWholeFile(temp / "Stats" / "f0000005.txt", "old report");
  const std::string path = DosPath(temp / "stats" / "F0000005.TXT");

  {
    std::optional<ReportFile> report = ReportFile::Create(path);
    ASSERT_TRUE(report);
    // FileName gives the name as requested, not the lower-case spelling found on disk.
    EXPECT_EQ(report->FileName(), "F0000005.TXT");
    report->WriteLine("never committed");
  }
  // Leaving the scope without Commit discards the report: the old bytes stay and no extra file
  // remains.
  EXPECT_EQ(ReadWholeFile(temp / "Stats" / "f0000005.txt"), "old report");
  EXPECT_EQ(Names(temp / "Stats"), std::set<std::string>{"f0000005.txt"});

  std::optional<ReportFile> report = ReportFile::Create(path);
  ASSERT_TRUE(report);
  report->WriteLine("first");
  report->WriteLine("");
  // Bytes above 0x7F must reach the file unchanged, with only CR LF added. The empty line before
  // becomes a bare CR LF.
  report->WriteLine(std::string("\xC9\xCD\xBB", 3));
  EXPECT_EQ(ReadWholeFile(temp / "Stats" / "f0000005.txt"), "old report");
  EXPECT_TRUE(report->Commit());
  // A report can be committed once; a second call reports failure and leaves the finished file as
  // it is.
  EXPECT_FALSE(report->Commit());
  // The file of the other spelling is the one replaced; nothing else is left.
  EXPECT_EQ(Names(temp / "Stats"), std::set<std::string>{"f0000005.txt"});
  EXPECT_EQ(ReadWholeFile(temp / "Stats" / "f0000005.txt"), "first\r\n\r\n\xC9\xCD\xBB\r\n");
}

TEST(Files, ReportOfManyLinesAndANewName) {
  TempDir temp;
  std::optional<ReportFile> report = ReportFile::Create(DosPath(temp.path()) + "\\N0000001.TXT");
  ASSERT_TRUE(report);
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    const std::string line = PadLeft(i, 79);
    report->WriteLine(line);
    expected += line + "\r\n";
  }
  ASSERT_TRUE(report->Commit());
  // With no existing spelling to reuse, the file is created under the name as given.
  EXPECT_EQ(Names(temp.path()), std::set<std::string>{"N0000001.TXT"});
  EXPECT_EQ(ReadWholeFile(temp / "N0000001.TXT"), expected);
}

TEST(Files, ReportCannotBeCreated) {
  TempDir temp;
  fs::create_directories(temp / "dir.txt");
  WriteWholeFile(temp / "locked.txt", "kept");
  fs::permissions(temp / "locked.txt", fs::perms::owner_read | fs::perms::group_read);
  const std::string dir = DosPath(temp.path());
  EXPECT_FALSE(ReportFile::Create(dir + "\\MISSING\\F0000001.TXT"));
  EXPECT_FALSE(ReportFile::Create(dir + "\\DIR.TXT"));
  EXPECT_FALSE(ReportFile::Create(dir + "\\"));
  EXPECT_FALSE(ReportFile::Create(dir + "\\LOCKED.TXT"));  // read-only, also for root
  EXPECT_EQ(ReadWholeFile(temp / "locked.txt"), "kept");
  // The refused attempts must leave nothing behind, neither a MISSING directory nor a partial
  // report.
  EXPECT_EQ(Names(temp.path()), (std::set<std::string>{"dir.txt", "locked.txt"}));
}

// Lowers the file size limit so that writes fail, and restores it.
class FileSizeLimit {
 public:
  // Ignores SIGXFSZ before lowering the limit, because its default action would end the process;
  // ignored, it lets an oversized write fail with an error instead. Only the soft limit is
  // lowered, so an unprivileged process may raise it again. Both settings apply to the whole
  // process, so the object should live briefly.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    savedHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  // Lifts the limit before restoring the handler, so the signal stays ignored for as long as the
  // low limit holds.
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, savedHandler_);
  }

 private:
  rlimit saved_{};
  void (*savedHandler_)(int) = nullptr;
};

TEST(Files, FailedWritesLeaveTheOldReport) {
  TempDir temp;
  WriteWholeFile(temp / "F0000001.TXT", "old report");
  const std::string path = DosPath(temp / "F0000001.TXT");
  {
    // Declared before the report, so it is destroyed after it and the limit still holds during the
    // report's cleanup.
    FileSizeLimit limit(1000);
    std::optional<ReportFile> report = ReportFile::Create(path);
    ASSERT_TRUE(report);
    // Each line takes 80 bytes with its CR LF, 80000 in all, so the 1000-byte limit is passed
    // within the 13th line. The failure is checked through Commit.
    for (int i = 0; i < 1000; ++i) report->WriteLine(std::string(78, 'x'));
    EXPECT_FALSE(report->Commit());
  }
  EXPECT_EQ(ReadWholeFile(temp / "F0000001.TXT"), "old report");
  EXPECT_EQ(Names(temp.path()), std::set<std::string>{"F0000001.TXT"});
}

TEST(Files, ReportWritesThroughASymbolicLink) {
  TempDir temp;
  fs::create_directories(temp / "web");
  WriteWholeFile(temp / "web" / "report.txt", "old");
  fs::create_symlink(temp / "web" / "report.txt", temp / "F0000001.TXT");
  std::optional<ReportFile> report = ReportFile::Create(DosPath(temp / "F0000001.TXT"));
  ASSERT_TRUE(report);
  report->WriteLine("new");
  ASSERT_TRUE(report->Commit());
  // The link has to survive with its target's content replaced. Renaming a new file onto the
  // link's own path would turn it into a regular file and leave web/report.txt old.
  EXPECT_TRUE(fs::is_symlink(temp / "F0000001.TXT"));
  EXPECT_EQ(ReadWholeFile(temp / "web" / "report.txt"), "new\r\n");
  EXPECT_EQ(Names(temp / "web"), std::set<std::string>{"report.txt"});
}

TEST(Files, CanOpenForReadWriteOnlyWritableRegularFiles) {
  TempDir temp;
  fs::create_directories(temp / "Dir");
  WriteWholeFile(temp / "SysHelp.Hlp", "help");
  WriteWholeFile(temp / "ReadOnly.Hlp", "help");
  fs::permissions(temp / "ReadOnly.Hlp", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_EQ(mkfifo((temp / "pipe").c_str(), 0600), 0);
  const std::string dir = DosPath(temp.path()) + "\\";
  EXPECT_TRUE(CanOpenForReadWrite(dir + "SYSHELP.HLP"));
  EXPECT_FALSE(CanOpenForReadWrite(dir + "READONLY.HLP"));  // also when running as root
  EXPECT_FALSE(CanOpenForReadWrite(dir + "DIR"));
  EXPECT_FALSE(CanOpenForReadWrite(dir + "PIPE"));
  EXPECT_FALSE(CanOpenForReadWrite(dir + "MISSING.HLP"));
  // Probing for write access must not truncate or alter the file.
  EXPECT_EQ(ReadWholeFile(temp / "SysHelp.Hlp"), "help");
}

}  // namespace
}  // namespace welkor
