// STATFILE.FIX mapped on Windows: a view of the file, which Windows keeps
// from being cut shorter while it is there; under wine a POSIX program can
// still cut it, and the pages lost read as zeros.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <filesystem>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "run/stat_source.h"
#include "run/stat_source_testing.h"
#include "tests/testing/temp_dir.h"

namespace welkor {
namespace {

using testing::TempDir;

constexpr std::size_t kLargeRecord = 76;
constexpr std::size_t kEntries = 20000;  // over 370 pages of records

// Both ways of reading a mapped STATFILE.FIX: records where they lie, and
// a shuffled block's records copied out of the map in the order of their
// positions.
constexpr std::size_t kReadInPlace = std::numeric_limits<std::size_t>::max();
constexpr std::size_t kCopied = 0;

// Wine's own function for the POSIX path of a Windows one; null on Windows.
using UnixNameOf = char*(CDECL*)(LPCWSTR);
UnixNameOf WineUnixNameOf() {
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return nullptr;
  // Through a generic function pointer, as GetProcAddress's own type is none.
  return reinterpret_cast<UnixNameOf>(
      reinterpret_cast<void (*)()>(GetProcAddress(kernel, "wine_get_unix_file_name")));
}

// Starts a POSIX program under wine (wine runs one given by its POSIX
// path). Wine does not wait for it: the caller watches for its effect.
bool StartPosixProgram(std::string commandLine) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

struct ShuffledFiles {
  TempDir dir;
  std::filesystem::path data = dir / "STATFILE.FIX";

  ShuffledFiles() {
    std::vector<int32_t> positions;
    for (std::size_t i = 0; i < kEntries; ++i) positions.push_back(static_cast<int32_t>(i * kLargeRecord));
    std::shuffle(positions.begin() + 100, positions.end(), std::mt19937(3));
    testing::WriteWholeFile(dir / "STATFILE.IDX", testing::IndexOf(positions));
  }
};

// Another program's attempt to cut STATFILE.FIX while the run has it mapped
// is refused, and every entry still gets its whole record.
TEST(MappedStatSourceOnWindows, ACutIsRefusedWhileTheFileIsMapped) {
  ShuffledFiles files;
  for (const std::size_t copiedMapBytes : {kReadInPlace, kCopied}) {
    SCOPED_TRACE(copiedMapBytes);
    testing::WriteWholeFile(files.data, std::string(kEntries * kLargeRecord, 'r'));
    testing::OpenedStatFiles opened(files.dir.path());
    ASSERT_TRUE(opened.index && opened.data);
    StatSource source(*opened.index, *opened.data, kLargeRecord, {100, 0, kLargeRecord, copiedMapBytes});
    ASSERT_FALSE(opened.data->Map(INT64_MAX).empty());  // the source mapped it
    testing::StatEntries entries{source};
    StatSourceEntry entry;
    std::size_t given = 0;
    for (; given < 100 && entries.Next(entry); ++given) ASSERT_EQ(entry.record[0], 'r');

    HANDLE other = CreateFileW(files.data.wstring().c_str(), GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    LARGE_INTEGER cut{};
    cut.QuadPart = 1000;
    const bool wasCut = SetFilePointerEx(other, cut, nullptr, FILE_BEGIN) && SetEndOfFile(other);
    const DWORD error = GetLastError();
    CloseHandle(other);
    EXPECT_FALSE(wasCut);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_USER_MAPPED_FILE));

    while (entries.Next(entry)) {
      ++given;
      ASSERT_TRUE(entry.readable);
      ASSERT_EQ(entry.record[0], 'r') << given;
    }
    EXPECT_EQ(given, kEntries);
    EXPECT_EQ(entries.ErrorOf("STATFILE.FIX"), 0);
  }
}

// Under wine a POSIX program may cut the file all the same: the pages it no
// longer holds read as zeros, the process goes on, and the entries end with
// a failed read at the next block.
TEST(MappedStatSourceOnWindows, APageLostUnderWineEndsWithAFailedRead) {
  const UnixNameOf unixNameOf = WineUnixNameOf();
  if (unixNameOf == nullptr) GTEST_SKIP() << "not under wine: Windows refuses the cut (above)";
  ShuffledFiles files;
  char* const unixName = unixNameOf(files.data.wstring().c_str());
  ASSERT_NE(unixName, nullptr);
  const std::string cutCommand = std::string("/usr/bin/truncate -s 1000 ") + unixName;
  HeapFree(GetProcessHeap(), 0, unixName);
  for (const std::size_t copiedMapBytes : {kReadInPlace, kCopied}) {
    SCOPED_TRACE(copiedMapBytes);
    testing::WriteWholeFile(files.data, std::string(kEntries * kLargeRecord, 'r'));
    testing::OpenedStatFiles opened(files.dir.path());
    ASSERT_TRUE(opened.index && opened.data);
    StatSource source(*opened.index, *opened.data, kLargeRecord, {100, 0, kLargeRecord, copiedMapBytes});
    ASSERT_FALSE(opened.data->Map(INT64_MAX).empty());
    testing::StatEntries entries{source};
    StatSourceEntry entry;
    std::size_t given = 0;
    for (; given < 100 && entries.Next(entry); ++given) ASSERT_EQ(entry.record[0], 'r');
    ASSERT_TRUE(StartPosixProgram(cutCommand));
    for (int wait = 0; wait < 500 && std::filesystem::file_size(files.data) != 1000; ++wait) Sleep(10);
    ASSERT_EQ(std::filesystem::file_size(files.data), 1000u);
    std::size_t zeros = 0;
    while (entries.Next(entry)) {
      ++given;
      if (entry.readable && entry.record[0] == 0) ++zeros;
    }
    EXPECT_GT(zeros, 0u);
    EXPECT_LT(given, kEntries);  // ended at the next block
    EXPECT_EQ(entries.ErrorOf("STATFILE.FIX"), EIO);
    EXPECT_FALSE(entries.Next(entry));
  }
}

}  // namespace
}  // namespace welkor
