#include "run/read_failure_reason.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "allfix/testing/sample_data.h"
#include "files/file_system.h"
#include "process/system_error.h"
#include "process/system_error_win32.h"
#include "process/utf16_win32.h"
#include "screen/testing/fake_devices.h"
#include "tests/testing/in_process.h"
#include "tests/testing/temp_dir.h"

namespace welkor {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAllfixHint = " (Is Allfix running? Try again when it has finished.)";

// The system's own message for `code`, as a Windows program gets it.
std::string SystemMessage(DWORD code) {
  wchar_t text[512];
  DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text,
                                static_cast<DWORD>(std::size(text)), nullptr);
  while (length > 0 && (text[length - 1] == L'\n' || text[length - 1] == L'\r' || text[length - 1] == L' ')) {
    --length;
  }
  return Utf8FromUtf16(std::wstring_view(text, length));
}

std::string Utf8(const fs::path& path) { return Utf8FromUtf16(path.wstring()); }

// Each Windows error behind an errno value is told in Windows's words, after
// the file's full path (as the run spells it: Windows finds it in any letter
// case); a file that another program holds gets the hint about Allfix.
TEST(WindowsWords, ReadFailuresNameThePathAndTheSystemsWords) {
  struct Case {
    DWORD code;
    int error;
    bool hint;
  };
  const Case cases[] = {
      {ERROR_SHARING_VIOLATION, EBUSY, true},
      {ERROR_LOCK_VIOLATION, EBUSY, true},
      {ERROR_CRC, EIO, false},
      {ERROR_NOT_READY, EIO, false},
      {ERROR_TOO_MANY_OPEN_FILES, EMFILE, false},
  };
  testing::TempDir dir;
  fs::create_directories(dir / "AllFix");
  testing::WriteWholeFile(dir / "AllFix" / "fareas.idx", "");
  NameCache names(HostFileSystem());
  const std::string allfix = Utf8(dir / "ALLFIX") + "\\";
  for (const Case& c : cases) {
    NoteWindowsError(c.error, c.code);
    const std::string words = SystemMessage(c.code);
    ASSERT_FALSE(words.empty()) << c.code;
    EXPECT_EQ(SystemErrorText(c.error), words);
    EXPECT_EQ(ReadFailureReason(names, allfix + "FAREAS.IDX", c.error),
              allfix + "FAREAS.IDX: " + words + (c.hint ? std::string(kAllfixHint) : ""))
        << c.code;
  }
  // An errno value that no Windows error was turned into keeps the C
  // runtime's words.
  EXPECT_EQ(SystemErrorText(ENOEXEC), std::strerror(ENOEXEC));
}

// Whole runs on the sample with one of Allfix's files held by another
// program that shares nothing: refused with 99, and standard error says
// which file, where, in Windows's words, with the hint.
TEST(WindowsWords, AFileHeldByAnotherProgramIsNamedWithTheHint) {
  const BuildConfig build{ProgramTag::Dos, FormatGeneration::V500};
  for (const char* held : {"STATFILE.IDX", "FAREAS.IDX"}) {
    testing::TempDir dir;
    const fs::path allfix = dir / "ALLFIX";
    fs::create_directories(allfix);
    ASSERT_TRUE(testing::WriteAllfixDirectory(allfix, testing::SampleData({1997, 3, 5}, build.generation),
                                              testing::SampleWriterOptions(build.generation)));
    const HANDLE holder = CreateFileW((allfix / held).wstring().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE) << held;
    testing::ToolkitOnMachine machine(build.variant.toolkit);
    std::vector<std::string> errors;
    const int exitCode = testing::RunInProcess(machine, build, {"-G1", "-D30", "-N", "-A" + Utf8(allfix)},
                                               dir.path(), nullptr, &errors);
    CloseHandle(holder);
    EXPECT_EQ(exitCode, 99) << held;
    const std::string expected = "welkor5: " + std::string(held) + " could not be read: " + Utf8(allfix / held) +
                                 ": " + SystemMessage(ERROR_SHARING_VIOLATION) + std::string(kAllfixHint);
    EXPECT_NE(std::find(errors.begin(), errors.end(), expected), errors.end())
        << held << "\n" << ::testing::PrintToString(errors);
  }
}

// "-SC:\REPORTS\" in cmd arrives as -SC:\REPORTS" (the backslash before
// the closing quote keeps the quote): standard error says so and how to
// type it, before the run finds no such directory.
TEST(WindowsWords, APathEndingInAQuoteGetsAHint) {
  const BuildConfig build{ProgramTag::Dos, FormatGeneration::V500};
  testing::TempDir dir;
  fs::create_directories(dir / "ALLFIX");
  ASSERT_TRUE(testing::WriteAllfixDirectory(dir / "ALLFIX", testing::SampleData({1997, 3, 5}, build.generation),
                                            testing::SampleWriterOptions(build.generation)));
  fs::create_directories(dir / "REPORTS");
  const std::string reports = Utf8(dir / "REPORTS");
  for (const std::string key : {"-S", "-a"}) {
    const std::string typed = key + (key == "-S" ? reports : Utf8(dir / "ALLFIX")) + "\"";
    std::vector<std::string> arguments = {"-G1", "-D30", typed};
    if (key != "-S") arguments.push_back("-S" + reports);
    testing::ToolkitOnMachine machine(build.variant.toolkit);
    std::vector<std::string> errors;
    EXPECT_EQ(testing::RunInProcess(machine, build, arguments, dir.path(), nullptr, &errors), 99) << typed;
    const std::string stem = typed.substr(0, typed.size() - 1);
    const std::string hint = " ends in a quote: Windows keeps a quote that follows a backslash (\"" + stem +
                             "\\\" gives " + typed + "); type \"" + stem + "\" or \"" + stem + "\\\\\"";
    bool found = false;
    for (const std::string& line : errors) found = found || line.ends_with(hint);
    EXPECT_TRUE(found) << typed << "\n" << ::testing::PrintToString(errors);
  }
}

}  // namespace
}  // namespace welkor
