// Windows's own rules on the real file system (run under wine in CI).
#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>

#include "files/file_system_win32.h"
#include "files/name_cache.h"
#include "files/report_file.h"
#include "process/process.h"
#include "process/utf16_win32.h"
#include "tests/testing/temp_dir.h"

namespace welkor {
namespace {

// u8string() gives UTF-8 on every platform, while path::string() on Windows would convert to the
// process's code page and could lose letters. Its char8_t text does not convert to std::string by
// itself, so the bytes are copied over one by one.
std::string Utf8(const std::filesystem::path& path) {
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

// Wine says so by a function of its own in ntdll.
bool RunsUnderWine() {
  // ntdll is loaded in every Windows process, so the handle is only looked up; GetModuleHandleW
  // adds no reference and nothing has to be freed.
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

class WindowsFiles : public ::testing::Test {
 protected:
  // The file system under test gets its paths as UTF-8 text from here, whereas Put and
  // HoldUnshared go through std::filesystem. What a test prepares and checks thus does not depend
  // on the path conversion being tested.
  std::string Path(const std::string& name) const { return Utf8(dir_.path()) + "\\" + name; }
  void Put(const std::string& name, std::string_view bytes) { testing::WriteWholeFile(dir_ / name, bytes); }

  // Another program's handle on `name`, sharing nothing with anybody.
  HANDLE HoldUnshared(const std::string& name) {
    // A share mode of 0 makes later opens for reading, writing or deleting fail with a sharing
    // violation until this handle is closed. The caller must check for INVALID_HANDLE_VALUE and
    // close the handle itself.
    return CreateFileW((dir_ / name).wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  }

  WindowsFileSystem fs_;
  testing::TempDir dir_;
};

TEST_F(WindowsFiles, BytesGoThroughUnchanged) {
  // Line ends of both kinds and a 0x1a byte show a descriptor left in text mode: the C runtime
  // would then write "\n" as "\r\n" and take 0x1a for the end of the file when reading.
  const std::string bytes = "line\r\nnext\nlast\r\x1a\0end";
  const FileResult<int> out = fs_.CreateExclusive(Path("F.TXT"), 0666);
  ASSERT_TRUE(out);
  EXPECT_EQ(fs_.Write(*out, bytes.data(), bytes.size()).error().code, 0);
  EXPECT_EQ(fs_.Sync(*out).error().code, 0);
  EXPECT_EQ(fs_.Close(*out).error().code, 0);
  EXPECT_EQ(fs_.CreateExclusive(Path("f.txt"), 0666).error().code, EEXIST);  // any letter case

  const FileResult<int> in = fs_.Open(Path("f.TXT"), false);
  ASSERT_TRUE(in);
  // The buffer is larger than the file, so surplus bytes would show; it is cut to the count read
  // before the comparison.
  std::string back(64, '\0');
  const FileResult<std::size_t> got = fs_.ReadAt(*in, back.data(), back.size(), 0);
  back.resize(*got);
  EXPECT_EQ(back, bytes);
  EXPECT_EQ(*fs_.ReadAt(*in, back.data(), 4, 1000), 0u);  // past the end
  const FileResult<FileStatus> status = fs_.StatOpen(*in);
  EXPECT_EQ(status->kind, FileKind::Regular);
  EXPECT_EQ(status->size, static_cast<int64_t>(bytes.size()));
  EXPECT_EQ(fs_.Close(*in).error().code, 0);
}

TEST_F(WindowsFiles, RenameReplacesAndListingsNameEverything) {
  Put("OLD.TXT", "old");
  Put("NEW.TMP", "new");
  EXPECT_EQ(fs_.Rename(Path("NEW.TMP"), Path("old.txt")).error().code, 0);
  EXPECT_EQ(testing::ReadWholeFile(dir_ / "OLD.TXT"), "new");
  const FileResult<std::vector<std::string>> names = fs_.ListDirectory(Utf8(dir_.path()));
  ASSERT_TRUE(names);
  // Comparing the whole vector also proves that NEW.TMP is gone and that "." and ".." are not
  // listed. The name is expected as OLD.TXT although the rename spelled its target old.txt.
  EXPECT_EQ(*names, std::vector<std::string>{"OLD.TXT"});
  EXPECT_EQ(fs_.Unlink(Path("OLD.TXT")).error().code, 0);
  EXPECT_EQ(fs_.Stat(Path("OLD.TXT")).error().code, ENOENT);
  EXPECT_EQ(fs_.ListDirectory(Path("NONE")).error().code, ENOENT);
  EXPECT_EQ(fs_.Stat(Utf8(dir_.path()))->kind, FileKind::Directory);
}

// Operations relative to an open directory, and locks that exclude other
// lockers but no reader.
TEST_F(WindowsFiles, DirectoryRelativeOperationsAndLocks) {
  const FileResult<int> dir = fs_.OpenDirectory(Utf8(dir_.path()));
  ASSERT_TRUE(dir);
  EXPECT_EQ(fs_.Sync(*dir).error().code, 0);
  const FileResult<int> made = fs_.CreateExclusiveAt(*dir, "LOCKED.TXT", 0666);
  ASSERT_TRUE(made);
  EXPECT_EQ(fs_.Write(*made, "data", 4).error().code, 0);
  EXPECT_EQ(fs_.Lock(*made, FileSystem::LockKind::Exclusive, false).error().code, 0);
  // The lock belongs to the handle, not the process, so a second descriptor in the same process
  // competes for it as another program would.
  const FileResult<int> other = fs_.OpenAt(*dir, "locked.txt", false);
  ASSERT_TRUE(other);
  EXPECT_EQ(fs_.Lock(*other, FileSystem::LockKind::Shared, false).error().code, EWOULDBLOCK);
  char bytes[4];
  EXPECT_EQ(*fs_.ReadAt(*other, bytes, 4, 0), 4u);
  EXPECT_EQ(fs_.LinkStatAt(*dir, "LOCKED.TXT")->size, 4);
  EXPECT_EQ(fs_.LinkAt(*dir, "LOCKED.TXT", *dir, "SECOND.TXT").error().code, 0);
  EXPECT_EQ(fs_.RenameAt(*dir, "SECOND.TXT", *dir, "THIRD.TXT").error().code, 0);
  EXPECT_EQ(fs_.UnlinkAt(*dir, "THIRD.TXT").error().code, 0);
  EXPECT_EQ(fs_.Close(*made).error().code, 0);
  // Closing the first descriptor gave up its exclusive lock; the shared lock refused above is now
  // granted without waiting.
  EXPECT_EQ(fs_.Lock(*other, FileSystem::LockKind::Shared, false).error().code, 0);
  EXPECT_EQ(fs_.Close(*other).error().code, 0);
  EXPECT_EQ(fs_.LinkStatAt(*dir, "..\\X").error().code, ENOENT);  // one name only
  EXPECT_EQ(fs_.Close(*dir).error().code, 0);
  // LOCKED.TXT must still be there for this: unlinking THIRD.TXT removed only the second name of
  // the same file. A missing file would give ENOENT instead.
  EXPECT_EQ(fs_.OpenDirectory(Path("LOCKED.TXT")).error().code, ENOTDIR);
}

// A file that another program holds: its status can be had, its bytes
// cannot, and after a short wait that is a failure (EBUSY), not absence.
TEST_F(WindowsFiles, AFileInUseIsBusyNotAbsent) {
  Put("STATFILE.IDX", "12345678");
  const HANDLE held = HoldUnshared("STATFILE.IDX");
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(fs_.Stat(Path("STATFILE.IDX")));
  const DWORD start = GetTickCount();
  const FileResult<int> fd = fs_.Open(Path("STATFILE.IDX"), false);
  EXPECT_EQ(fd.error().code, EBUSY);
  // The unsigned difference stays right when the tick count wraps to zero. The 100 ms of slack
  // allow for the clock's coarse steps: with a wait of 1000 ms, 900 or more pass.
  EXPECT_GE(GetTickCount() - start, static_cast<DWORD>(kInUseWaitMs) - 100);
  EXPECT_FALSE(MeansAbsent(fd.error().code));
  EXPECT_EQ(fd.error().kind, FileErrorKind::IoError);
  Put("NEW.TMP", "new");
  EXPECT_NE(fs_.Rename(Path("NEW.TMP"), Path("STATFILE.IDX")).error().code, 0);  // access denied: the file is open
  CloseHandle(held);
  // Read only after the holder has closed its handle, since this open would be refused too. The
  // old bytes show that the failed rename left its target whole.
  EXPECT_EQ(testing::ReadWholeFile(dir_ / "STATFILE.IDX"), "12345678");

  // Bytes locked by another handle (wine does not hold reads to the locks).
  if (RunsUnderWine()) GTEST_SKIP() << "wine does not refuse reads of locked bytes";
  // Opened before the bytes are locked, so that the read below, not the open, is what meets the
  // lock.
  const FileResult<int> open = fs_.Open(Path("STATFILE.IDX"), false);
  ASSERT_TRUE(open);
  const HANDLE locker = CreateFileW((dir_ / "STATFILE.IDX").wstring().c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(locker, INVALID_HANDLE_VALUE);
  // A zeroed OVERLAPPED puts the start at offset 0; with a length of 8 the lock covers bytes 0 to
  // 7, the whole file. The unlock must name the same range.
  OVERLAPPED whole{};
  ASSERT_TRUE(LockFileEx(locker, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 8, 0, &whole));
  char bytes[8];
  EXPECT_EQ(fs_.ReadAt(*open, bytes, 8, 0).error().code, EBUSY);
  UnlockFileEx(locker, 0, 8, 0, &whole);
  CloseHandle(locker);
  EXPECT_EQ(*fs_.ReadAt(*open, bytes, 8, 0), 8u);
  fs_.Close(*open);
}

// The read-only attribute keeps a report as a read-only file does on POSIX.
TEST_F(WindowsFiles, ReadOnlyReportsAreNotReplaced) {
  Put("F0000001.TXT", "kept");
  ASSERT_TRUE(SetFileAttributesW((dir_ / "F0000001.TXT").wstring().c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(fs_.Stat(Path("F0000001.TXT"))->mode & kOwnerWrite, 0u);
  NameCache names(fs_);
  // A refusal has a kind of its own, apart from the IoError that a file in use gives.
  FileResult<ReportFile> report = ReportFile::Create(names, Path("F0000001.TXT"));
  ASSERT_FALSE(report);
  EXPECT_EQ(report.error().kind, FileErrorKind::Refused);
  EXPECT_EQ(testing::ReadWholeFile(dir_ / "F0000001.TXT"), "kept");
  // FILE_ATTRIBUTE_NORMAL clears the read-only attribute. The second Create uses the same
  // NameCache, so the earlier refusal must not stick to the name.
  SetFileAttributesW((dir_ / "F0000001.TXT").wstring().c_str(), FILE_ATTRIBUTE_NORMAL);

  FileResult<ReportFile> writable = ReportFile::Create(names, Path("F0000001.TXT"));
  ASSERT_TRUE(writable);
  writable->WriteLine("new");
  EXPECT_TRUE(writable->Commit());
  EXPECT_EQ(testing::ReadWholeFile(dir_ / "F0000001.TXT"), "new\r\n");
}

// Drive letters, a drive's own current directory, both separators and paths
// longer than the plain form allows.
TEST_F(WindowsFiles, PathsAsAWindowsUserTypesThem) {
  Put("STATFILE.IDX", "x");
  const std::string dir = Utf8(dir_.path());
  ASSERT_GE(dir.size(), 3u);
  // The drive letter is taken from dir[0] below, which would be wrong for a network path such as
  // "\\server\share".
  ASSERT_EQ(dir[1], ':');
  std::string forward = dir + "/statfile.idx";
  for (char& c : forward) c = c == '\\' ? '/' : c;
  EXPECT_TRUE(fs_.Stat(forward)) << forward;

  // "C:NAME" is read from drive C:'s current directory, even while the
  // process's current directory is on another drive.
  wchar_t saved[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, saved);
  // Windows keeps each drive's current directory in an environment variable named like "=C:".
  // Setting it by hand makes "C:STATFILE.IDX" lead to the test directory.
  const std::wstring driveVariable = {L'=', static_cast<wchar_t>(dir[0]), L':'};
  SetEnvironmentVariableW(driveVariable.c_str(), dir_.path().wstring().c_str());
  // Any drive but the test's own will do: Z:, or C: when the test directory is on Z:. Where that
  // drive does not exist, SetCurrentDirectoryW fails and the two checks are passed over.
  const wchar_t other[] = {static_cast<wchar_t>(dir[0] == 'Z' ? L'C' : L'Z'), L':', L'\\', 0};
  if (SetCurrentDirectoryW(other)) {
    EXPECT_TRUE(fs_.Stat(dir.substr(0, 2) + "STATFILE.IDX"));
    EXPECT_EQ(fs_.Stat("STATFILE.IDX").error().code, ENOENT);  // not in this drive's directory
  }
  // The current directory is shared by the whole process, so it is put back for the tests that
  // follow.
  SetCurrentDirectoryW(saved);

  std::string deep = dir;
  // 300 is beyond MAX_PATH (260). Each level adds 27 characters: from a directory of 40, ten
  // levels give 310. CreateDirectoryW makes one level at a time, hence the loop.
  while (deep.size() < 300) {
    deep += "\\A-DIRECTORY-OF-A-LONG-NAME";
    ASSERT_TRUE(CreateDirectoryW(SystemPath(deep)->c_str(), nullptr)) << deep;
  }
  const std::string file = deep + "\\STATFILE.IDX";
  const FileResult<int> out = fs_.CreateExclusive(file, 0666);
  ASSERT_TRUE(out);
  EXPECT_EQ(fs_.Write(*out, "long", 4).error().code, 0);
  fs_.Close(*out);
  EXPECT_EQ(fs_.Stat(file)->size, 4);
  EXPECT_EQ(*fs_.ListDirectory(deep), std::vector<std::string>{"STATFILE.IDX"});
  EXPECT_EQ(fs_.Rename(file, deep + "\\F.TXT").error().code, 0);
  EXPECT_EQ(fs_.Unlink(deep + "\\F.TXT").error().code, 0);
  // From the deepest level upwards, because RemoveDirectoryW takes only empty directories; F.TXT
  // had to be unlinked first. Cutting at the last backslash drops one level, until only the test
  // directory is left.
  while (deep.size() > dir.size()) {
    RemoveDirectoryW(SystemPath(deep)->c_str());
    deep.resize(deep.rfind('\\'));
  }
}

TEST(WindowsProcess, TheSystemsTextInUtf8) {
  SetEnvironmentVariableW(L"welkor_Test", L"\u00c4rea 51");
  bool found = false;
  for (const auto& [name, value] : HostEnvironment()) {
    // The variable was set in mixed case, so this also checks that names are handed out in
    // capitals.
    if (name == "WELKOR_TEST") found = value == "\xc3\x84rea 51";
    // The drives' hidden "=C:" variables must not be passed on as ordinary ones.
    EXPECT_NE(name.front(), '=');
  }
  EXPECT_TRUE(found);
  SetEnvironmentVariableW(L"welkor_Test", nullptr);
  EXPECT_EQ(Utf8FromUtf16(L"C:\\\u00c4REA"), "C:\\\xc3\x84REA");
  EXPECT_FALSE(Utf16FromUtf8("\x8e").has_value());  // CP437's "Ä": not UTF-8
  EXPECT_TRUE(HostFileSystem().ProcessExists(ProcessId()));
  EXPECT_FALSE(HostFileSystem().ProcessExists(0x7ffffff0));
  EXPECT_EQ(HostPathSyntax().separator, '\\');
}

TEST(WindowsErrors, SystemErrorsAsErrnoValues) {
  EXPECT_EQ(ErrnoFromWindowsError(ERROR_FILE_NOT_FOUND), ENOENT);
  EXPECT_EQ(ErrnoFromWindowsError(ERROR_PATH_NOT_FOUND), ENOENT);
  EXPECT_EQ(ErrnoFromWindowsError(ERROR_ACCESS_DENIED), EACCES);
  EXPECT_EQ(ErrnoFromWindowsError(ERROR_SHARING_VIOLATION), EBUSY);
  EXPECT_EQ(ErrnoFromWindowsError(ERROR_LOCK_VIOLATION), EBUSY);
  EXPECT_EQ(ErrnoFromWindowsError(ERROR_DISK_FULL), ENOSPC);
  EXPECT_EQ(ErrnoFromWindowsError(ERROR_CRC), EIO);
  // No file can have a name the system calls invalid, so that counts as absence; a drive that is
  // not ready says nothing about whether the file exists.
  EXPECT_TRUE(MeansAbsent(ErrnoFromWindowsError(ERROR_INVALID_NAME)));
  EXPECT_FALSE(MeansAbsent(ErrnoFromWindowsError(ERROR_NOT_READY)));
}

}  // namespace
}  // namespace welkor
