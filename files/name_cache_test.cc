#include "files/name_cache.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "files/testing/faulty_file_system.h"
#include "files/testing/memory_file_system.h"
#include "process/system_error.h"

namespace welkor {
namespace {

using testing::FaultyFileSystem;
using testing::FileOperation;
using testing::MemoryFileSystem;

// The host path a DOS path leads to, or why not.
std::string Where(NameCache& names, std::string_view dosPath) {
  FileResult<FoundFile> found = names.Find(dosPath);
  if (!found) {
    return found.error().kind == FileErrorKind::IoError ? "(I/O error " + std::to_string(found.error().code) + ")"
                                                        : "(no directory)";
  }
  return found->hostPath + (found->exists ? "" : " (new)");
}

TEST(NameCache, FindsMixedCaseNamesThroughAnySpelling) {
  MemoryFileSystem fs;
  fs.AddFile("/Fido/allFix/StatFile.Idx", "index");
  fs.AddFile("/Fido/allFix/fareas.idx", "areas");
  fs.AddDirectory("/Fido/stats");
  NameCache names(fs);
  const struct {
    const char* dosPath;
    const char* where;
  } cases[] = {
      {"C:\\FIDO\\ALLFIX\\STATFILE.IDX", "/Fido/allFix/StatFile.Idx"},
      {"\\fido/ALLFIX//Fareas.IDX", "/Fido/allFix/fareas.idx"},
      {"/FIDO/ALLFIX/GRPFILE.IDX", "/Fido/allFix/GRPFILE.IDX (new)"},  // spelt as given
      {"C:\\FIDO\\STATS\\F0000005.TXT", "/Fido/stats/F0000005.TXT (new)"},
      {"\\FIDO\\.\\ALLFIX\\..\\ALLFIX\\STATFILE.IDX", "/Fido/./allFix/../allFix/StatFile.Idx"},
      {"\\FIDO\\MISSING\\X.TXT", "(no directory)"},
      {"\\FIDO\\ALLFIX\\STATFILE.IDX\\X", "(no directory)"},  // a file is no directory
      {"\\FIDO\\ALLFIX\\", "(no directory)"},                // no file name
      {"", "(no directory)"},
      {"C:", "(no directory)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Where(names, c.dosPath), c.where) << c.dosPath;
  EXPECT_EQ(Where(names, std::string("/FIDO\0/X", 8)), "(no directory)");
}

// The same lookups on a file system with Windows's path rules: the drive
// and the share are kept, the host's separator is written, and the host
// finds the names in any letter case, so they stay as given.
TEST(NameCache, KeepsDrivesAndSharesOnAHostThatHasThem) {
  MemoryFileSystem fs;
  fs.syntax = kWindowsPaths;
  fs.AddFile("C:\\Fido\\allFix\\StatFile.Idx", "index");
  fs.AddFile("D:\\Fido\\allFix\\StatFile.Idx", "other drive");
  fs.AddFile("\\\\srv\\share\\Fido\\StatFile.Idx", "share");
  NameCache names(fs);
  const struct {
    const char* dosPath;
    const char* where;
  } cases[] = {
      {"C:\\FIDO\\ALLFIX\\STATFILE.IDX", "C:\\FIDO\\ALLFIX\\STATFILE.IDX"},
      {"d:/fido/allfix/statfile.idx", "d:\\fido\\allfix\\statfile.idx"},
      {"C:FIDO\\ALLFIX\\STATFILE.IDX", "C:FIDO\\ALLFIX\\STATFILE.IDX"},  // from C:'s current directory
      {"\\\\SRV\\SHARE\\FIDO\\STATFILE.IDX", "\\\\SRV\\SHARE\\FIDO\\STATFILE.IDX"},
      {"E:\\FIDO\\STATFILE.IDX", "(no directory)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Where(names, c.dosPath), c.where) << c.dosPath;
  EXPECT_EQ(names.HostPath("C:\\FIDO\\ALLFIX\\NEW\\"), "C:\\FIDO\\ALLFIX\\NEW\\");
  fs.AddFile("C:\\Fido\\allFix\\StatFile.Idx.old", "");
  FaultyFileSystem faulty(fs);
  NameCache faultyNames(faulty);
  EXPECT_EQ(Where(faultyNames, "C:\\FIDO\\ALLFIX\\FAREAS.IDX"), "C:\\FIDO\\ALLFIX\\FAREAS.IDX (new)");
  for (FileOperation operation : faulty.log()) EXPECT_NE(operation, FileOperation::ListDirectory);
  EXPECT_EQ(fs.Contents("c:\\FIDO\\ALLFIX\\STATFILE.IDX"), "index");  // any letter case
}

TEST(NameCache, ExactSpellingWinsThenFirstInByteOrder) {
  MemoryFileSystem fs;
  fs.AddFile("/d/data.txt", "lower");
  fs.AddFile("/d/Data.txt", "mixed");
  fs.AddFile("/d/DATA.TXT", "upper");
  NameCache names(fs);
  EXPECT_EQ(Where(names, "/d/data.txt"), "/d/data.txt");
  EXPECT_EQ(Where(names, "/d/Data.txt"), "/d/Data.txt");
  // No exact match: "DATA.TXT" < "Data.txt" < "data.txt" in byte order.
  EXPECT_EQ(Where(names, "/d/dATA.TXT"), "/d/DATA.TXT");
  fs.Remove("/d/DATA.TXT");
  EXPECT_EQ(Where(names, "/d/dATA.TXT"), "/d/Data.txt");
  EXPECT_EQ(Where(names, "/d/DATA.TXT"), "/d/Data.txt");
}

TEST(NameCache, SeesFilesAndDirectoriesComeAndGo) {
  MemoryFileSystem fs;
  fs.AddDirectory("/AllFix");
  NameCache names(fs);
  const std::string path = "\\ALLFIX\\FAREAS.IDX";
  EXPECT_EQ(Where(names, path), "/AllFix/FAREAS.IDX (new)");
  fs.AddFile("/AllFix/Fareas.Idx", "one");
  EXPECT_EQ(Where(names, path), "/AllFix/Fareas.Idx");
  fs.AddFile("/AllFix/FAREAS.IDX", "exact");
  EXPECT_EQ(Where(names, path), "/AllFix/FAREAS.IDX");
  fs.Remove("/AllFix/FAREAS.IDX");
  EXPECT_EQ(Where(names, path), "/AllFix/Fareas.Idx");
  // The directory itself replaced by another of a different spelling.
  fs.Remove("/AllFix");
  EXPECT_EQ(Where(names, path), "(no directory)");
  fs.AddFile("/ALLFIX/fareas.IDX", "two");
  EXPECT_EQ(Where(names, path), "/ALLFIX/fareas.IDX");
}

int Listings(const FaultyFileSystem& fs) {
  int listings = 0;
  for (FileOperation operation : fs.log()) {
    listings += operation == FileOperation::ListDirectory || operation == FileOperation::ListDirectoryAt;
  }
  return listings;
}

// A name spelt as it stands on disk costs one status call and one opening
// per component and no listing, however many entries its directories hold;
// only a name that is missing in that spelling has its directory listed.
// Nothing is looked at by path but the root.
TEST(NameCache, ExactSpellingIsFoundWithoutListing) {
  MemoryFileSystem memory;
  for (int i = 0; i < 5000; ++i) memory.AddDirectory("/big/d" + std::to_string(i));
  memory.AddFile("/big/ALLFIX/STATFILE.IDX", "");
  memory.AddFile("/big/ALLFIX/fareas.idx", "");
  FaultyFileSystem fs(memory);
  NameCache names(fs);
  ASSERT_EQ(Where(names, "/BIG/ALLFIX/STATFILE.IDX"), "/big/ALLFIX/STATFILE.IDX");
  EXPECT_EQ(Listings(fs), 1);  // "/" for "BIG"
  names.AddSpelling("/big/ALLFIX");
  const int64_t before = fs.operations();
  ASSERT_EQ(Where(names, "/BIG/ALLFIX/STATFILE.IDX"), "/big/ALLFIX/STATFILE.IDX");
  // "/" opened; big and ALLFIX each looked at and opened; the file looked
  // at; the three directories closed.
  EXPECT_EQ(fs.operations() - before, 9);
  EXPECT_EQ(Listings(fs), 1);
  ASSERT_EQ(Where(names, "/BIG/ALLFIX/FAREAS.IDX"), "/big/ALLFIX/fareas.idx");
  EXPECT_EQ(Listings(fs), 2);  // "/big/ALLFIX" only
  EXPECT_EQ(fs.faultPath(), "");
  for (FileOperation operation : fs.log()) {
    EXPECT_TRUE(operation != FileOperation::Stat && operation != FileOperation::LinkStat &&
                operation != FileOperation::ListDirectory)
        << OperationName(operation);
  }
}

// Symbolic links on the way are followed by their text from the directories
// opened, ".." after one leading to the parent of where it leads; a link
// that leads nowhere, to a file or round in a loop is told as the host
// would tell it.
TEST(NameCache, LinksOnTheWayAreFollowedByTheirText) {
  MemoryFileSystem fs;
  fs.AddFile("/Fido/allFix/StatFile.Idx", "index");
  fs.AddFile("/Fido/Plain.Txt", "file");
  fs.AddSymlink("/srv/Up", "../Fido");
  fs.AddSymlink("/srv/Abs", "/Fido/allFix");
  fs.AddSymlink("/srv/Twice", "Up/./allFix");
  fs.AddSymlink("/srv/ToFile", "/Fido/Plain.Txt");
  fs.AddSymlink("/srv/Nowhere", "/Gone");
  fs.AddSymlink("/srv/Loop", "Loop");
  NameCache names(fs);
  const struct {
    const char* dosPath;
    std::string where;  // or why not
  } cases[] = {
      {"/SRV/UP/ALLFIX/STATFILE.IDX", "/srv/Up/allFix/StatFile.Idx"},
      {"/SRV/ABS/STATFILE.IDX", "/srv/Abs/StatFile.Idx"},
      {"/SRV/TWICE/STATFILE.IDX", "/srv/Twice/StatFile.Idx"},
      {"/SRV/ABS/../PLAIN.TXT", "/srv/Abs/../Plain.Txt"},  // ".." of where the link leads
      {"/SRV/TOFILE/X/Y", "/srv/ToFile is not a directory"},
      {"/SRV/NOWHERE/X/Y", "/srv/Nowhere does not exist"},
      {"/SRV/LOOP/X/Y", "/srv/Loop: " + SystemErrorText(ELOOP)},
      {"/SRV/NOWHERE/X", "/srv/Nowhere does not exist (new)"},
      {"/SRV/TOFILE/X", "/srv/ToFile is not a directory (new)"},
  };
  for (const auto& c : cases) {
    FileResult<FoundFile> found = names.Find(c.dosPath);
    const std::string where = !found          ? found.error().detail
                              : found->exists ? found->hostPath
                                              : found->whyAbsent + " (new)";
    EXPECT_EQ(where, c.where) << c.dosPath;
  }
  EXPECT_EQ(names.HostPath("/SRV/UP/ALLFIX/STATFILE.IDX"), "/srv/Up/allFix/StatFile.Idx");
  EXPECT_EQ(names.HostPath("/SRV/NOWHERE/X"), "/srv/Nowhere/X");
}

// The spelling typed on the command line is tried first and wins over an
// entry that is its upper-cased form; it applies only where the DOS path
// has the typed component upper-cased, and a later one replaces it.
TEST(NameCache, TypedSpellingIsTriedFirst) {
  MemoryFileSystem fs;
  fs.AddFile("/srv/reports/F0000001.TXT", "mine");
  fs.AddFile("/srv/REPORTS/F0000001.TXT", "upper");
  fs.AddFile("/srv/Reports/F0000001.TXT", "mixed");
  NameCache names(fs);
  EXPECT_EQ(Where(names, "/SRV/REPORTS/F0000001.TXT"), "/srv/REPORTS/F0000001.TXT");
  names.AddSpelling("/srv/reports");
  EXPECT_EQ(Where(names, "/SRV/REPORTS/F0000001.TXT"), "/srv/reports/F0000001.TXT");
  EXPECT_EQ(Where(names, "/SRV/REPORTS\\F0000001.TXT"), "/srv/reports/F0000001.TXT");
  EXPECT_EQ(Where(names, "/srv/Reports/F0000001.TXT"), "/srv/Reports/F0000001.TXT");  // not upper-cased
  EXPECT_EQ(Where(names, "/SRV/OTHER/../REPORTS/F0000001.TXT"), "(no directory)");
  names.AddSpelling("C:\\Srv\\Reports\\");
  EXPECT_EQ(Where(names, "/SRV/REPORTS/F0000001.TXT"), "/srv/Reports/F0000001.TXT");
  EXPECT_EQ(names.HostPath("/SRV/REPORTS/NEW/"), "/srv/Reports/NEW/");
  // What is missing is shown as typed; what was not typed stays as given.
  names.AddSpelling("/srv/Reports/Missing/Deeper");
  EXPECT_EQ(names.HostPath("/SRV/REPORTS/MISSING/DEEPER/F0000001.TXT"), "/srv/Reports/Missing/Deeper/F0000001.TXT");
  EXPECT_EQ(names.HostPath("/SRV/REPORTS/MISSING/OTHER"), "/srv/Reports/Missing/OTHER");
  fs.Remove("/srv/Reports");
  EXPECT_EQ(Where(names, "/SRV/REPORTS/F0000001.TXT"), "/srv/REPORTS/F0000001.TXT");
}

// In a directory that others may write, a name in another letter case is
// taken only when it belongs to this user or to the directory's owner: the
// one spelt as typed must be missing for it to be looked for at all.
TEST(NameCache, OthersEntriesInASharedDirectoryAreNotTakenInAnotherCase) {
  constexpr uint32_t kRoot = 0, kSysop = 1000, kOther = 65534;
  const struct {
    uint32_t mode;           // of the shared directory, owned by root
    uint32_t runner;
    uint32_t entryOwner;     // of "REPORTS" there
    bool taken;
  } cases[] = {
      {01777, kRoot, kOther, false},  {01777, kRoot, kRoot, true},   {01777, kSysop, kOther, false},
      {01777, kSysop, kSysop, true},  {01777, kSysop, kRoot, true},  {0777, kRoot, kOther, false},
      {01755, kRoot, kOther, false},  {0755, kRoot, kOther, true},   {0775, kRoot, kOther, true},
  };
  for (const auto& c : cases) {
    MemoryFileSystem fs;
    fs.user = c.runner;
    fs.AddDirectory("/tmp/sticky", c.mode);
    fs.SetOwner("/tmp/sticky", kRoot, kRoot);
    fs.AddFile("/tmp/sticky/REPORTS/F0000001.TXT", "planted");
    fs.SetOwner("/tmp/sticky/REPORTS", c.entryOwner, c.entryOwner);
    NameCache names(fs);
    names.AddSpelling("/tmp/sticky/reports");
    const std::string report = "/TMP/STICKY/REPORTS\\F0000001.TXT";
    const std::string what = std::to_string(c.mode) + " " + std::to_string(c.runner) + " " + std::to_string(c.entryOwner);
    EXPECT_EQ(Where(names, report), c.taken ? "/tmp/sticky/REPORTS/F0000001.TXT" : "(no directory)") << what;
    // The directory spelt as typed wins whoever owns the other.
    fs.AddDirectory("/tmp/sticky/reports");
    EXPECT_EQ(Where(names, report), "/tmp/sticky/reports/F0000001.TXT (new)") << what;
  }
  // The first acceptable name in byte order: "DATA" (another's) is passed
  // over for "Data".
  MemoryFileSystem fs;
  fs.user = kRoot;
  fs.AddDirectory("/tmp", 01777);
  fs.SetOwner("/tmp", kRoot, kRoot);
  fs.AddFile("/tmp/DATA", "planted");
  fs.SetOwner("/tmp/DATA", kOther, kOther);
  fs.AddFile("/tmp/Data", "root's");
  fs.SetOwner("/tmp/Data", kRoot, kRoot);
  NameCache names(fs);
  EXPECT_EQ(Where(names, "/TMP/data"), "/tmp/Data");
  fs.Remove("/tmp/Data");
  EXPECT_EQ(Where(names, "/TMP/data"), "/tmp/data (new)");
}

TEST(NameCache, UnreadableDirectoryFindsOnlyTheExactSpelling) {
  MemoryFileSystem fs;
  fs.AddFile("/Hidden/Exact.Dat", "x");
  fs.SetMode("/Hidden", 0311);  // searchable, not readable
  NameCache names(fs);
  EXPECT_EQ(Where(names, "/Hidden/Exact.Dat"), "/Hidden/Exact.Dat");
  EXPECT_EQ(Where(names, "/Hidden/EXACT.DAT"), "/Hidden/EXACT.DAT (new)");
  EXPECT_EQ(Where(names, "/HIDDEN/Exact.Dat"), "/Hidden/Exact.Dat");
  fs.SetMode("/Hidden", 0);  // not even searchable: found, but nothing in it
  EXPECT_EQ(Where(names, "/Hidden/Exact.Dat"), "/Hidden/Exact.Dat (new)");
}

// A directory that does not exist or may not be read is simply not there;
// any other failure is an I/O error, never taken for absence. "/A/B/FILE"
// is found through "/" opened, the status of "A" in it (missing), its own
// status and listing and the status of "a" found there, "a" opened, and the
// like for "B" and "FILE".
TEST(NameCache, FailuresOfTheHostAreErrorsNotAbsence) {
  const struct {
    FileOperation operation;
    int error;
    const char* where;
    int64_t onlyAt = 0;  // else every one of the first `upTo`
    int64_t upTo = 3;
  } cases[] = {
      {FileOperation::ListDirectoryAt, EIO, "(I/O error 5)"},
      {FileOperation::ListDirectoryAt, EMFILE, "(I/O error 24)"},
      {FileOperation::ListDirectoryAt, ENOMEM, "(I/O error 12)"},
      {FileOperation::LinkStatAt, EIO, "(I/O error 5)", 0, 6},
      {FileOperation::LinkStatAt, ENOMEM, "(I/O error 12)", 0, 6},
      {FileOperation::StatOpen, EIO, "(I/O error 5)"},
      {FileOperation::OpenDirectory, EIO, "(I/O error 5)", 0, 1},
      {FileOperation::OpenDirectoryAt, EIO, "(I/O error 5)", 0, 2},
      {FileOperation::OpenDirectoryAt, EMFILE, "(I/O error 24)", 0, 2},
      // The directories' own status, asked on the way to /a/b (the third
      // is asked of /a/b when FILE is looked for in another letter case).
      {FileOperation::StatOpen, ENOENT, "(no directory)", 0, 2},
      {FileOperation::StatOpen, ENOTDIR, "(no directory)", 0, 2},
      {FileOperation::StatOpen, EACCES, "(no directory)", 0, 2},
      {FileOperation::LinkStatAt, ENOENT, "(no directory)", 4},  // "b", gone since it was listed
      {FileOperation::LinkStatAt, EACCES, "(no directory)", 1},
      {FileOperation::OpenDirectoryAt, EACCES, "(no directory)", 1},
      {FileOperation::ListDirectoryAt, EACCES, "/a/b/FILE (new)", 3},  // the spelling as it stands only
      {FileOperation::ListDirectoryAt, EINTR, "/a/b/File"},            // tried again
      {FileOperation::StatOpen, EINTR, "/a/b/File"},
      {FileOperation::LinkStatAt, EINTR, "/a/b/File"},
      {FileOperation::OpenDirectoryAt, EINTR, "/a/b/File", 0, 2},
  };
  for (const auto& c : cases) {
    for (int64_t k = 1; k <= c.upTo; ++k) {
      if (c.onlyAt != 0 && k != c.onlyAt) continue;
      MemoryFileSystem memory;
      memory.AddFile("/a/b/File", "");
      FaultyFileSystem fs(memory);
      fs.counted = {c.operation};
      fs.fault = {k, c.error};
      NameCache names(fs);
      EXPECT_EQ(Where(names, "/A/B/FILE"), c.where) << OperationName(c.operation) << " " << c.error << " " << k;
      EXPECT_TRUE(fs.faultHit());
    }
  }
}

TEST(NameCache, EveryCallInterruptedOnceStillFinds) {
  MemoryFileSystem memory;
  memory.AddFile("/a/b/File", "");
  memory.SetMode("/a/b", 0311);
  FaultyFileSystem fs(memory);
  fs.interruptEveryCall = true;
  NameCache names(fs);
  EXPECT_EQ(Where(names, "/A/b/File"), "/a/b/File");
}

}  // namespace
}  // namespace welkor
