#include "files/name_cache.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "files/testing/faulty_file_system.h"
#include "files/testing/memory_file_system.h"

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
// and the share are kept, and the host's separator is written.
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
      {"C:\\FIDO\\ALLFIX\\STATFILE.IDX", "C:\\Fido\\allFix\\StatFile.Idx"},
      {"d:/fido/allfix/statfile.idx", "d:\\Fido\\allFix\\StatFile.Idx"},
      {"C:FIDO\\ALLFIX\\STATFILE.IDX", "C:Fido\\allFix\\StatFile.Idx"},  // from C:'s current directory
      {"\\\\SRV\\SHARE\\FIDO\\STATFILE.IDX", "\\\\SRV\\SHARE\\Fido\\StatFile.Idx"},
      {"E:\\FIDO\\STATFILE.IDX", "(no directory)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Where(names, c.dosPath), c.where) << c.dosPath;
  EXPECT_EQ(names.HostPath("C:\\FIDO\\ALLFIX\\NEW\\"), "C:\\Fido\\allFix\\NEW\\");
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

TEST(NameCache, UnchangedDirectoriesAreListedOnce) {
  MemoryFileSystem memory;
  memory.AddFile("/fido/allfix/STATFILE.IDX", "");
  FaultyFileSystem fs(memory);
  NameCache names(fs);
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(names.Find("\\FIDO\\ALLFIX\\STATFILE.IDX"));
    ASSERT_TRUE(names.Find("\\FIDO\\ALLFIX\\FAREAS.IDX"));
  }
  int listings = 0;
  for (FileOperation operation : fs.log()) listings += operation == FileOperation::ListDirectory;
  EXPECT_EQ(listings, 3);  // "/", "/fido" and "/fido/allfix"
  // Later lookups cost one status call for the directory.
  const int64_t before = fs.operations();
  ASSERT_TRUE(names.Find("\\FIDO\\ALLFIX\\NODEFILE.FIX"));
  EXPECT_EQ(fs.operations() - before, 1);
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
// any other failure is an I/O error, never taken for absence.
TEST(NameCache, FailuresOfTheHostAreErrorsNotAbsence) {
  const struct {
    FileOperation operation;
    int error;
    const char* where;
    int64_t onlyAt = 0;  // else every one of the three
  } cases[] = {
      {FileOperation::ListDirectory, EIO, "(I/O error 5)"},
      {FileOperation::ListDirectory, EMFILE, "(I/O error 24)"},
      {FileOperation::ListDirectory, ENOMEM, "(I/O error 12)"},
      {FileOperation::Stat, EIO, "(I/O error 5)"},
      {FileOperation::Stat, ENOENT, "(no directory)"},
      {FileOperation::Stat, ENOTDIR, "(no directory)"},
      {FileOperation::Stat, EACCES, "(no directory)"},
      {FileOperation::ListDirectory, EACCES, "/a/b/FILE (new)", 3},  // exact spelling only
      {FileOperation::ListDirectory, EINTR, "/a/b/File"},         // tried again
      {FileOperation::Stat, EINTR, "/a/b/File"},
  };
  for (const auto& c : cases) {
    for (int64_t k = 1; k <= 3; ++k) {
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
