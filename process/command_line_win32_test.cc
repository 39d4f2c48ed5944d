/*
 * Runs a table of command lines through both the splitter and CommandLineToArgvW and expects equal
 * words, then pins two results as literals.
 */
#include "process/command_line_win32.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>

#include <string>
#include <vector>

namespace welkor {
namespace {

// The system's own splitting, to hold ours against.
std::vector<std::wstring> SystemSplit(const std::wstring& line) {
  int count = 0;
  wchar_t** words = CommandLineToArgvW(line.c_str(), &count);
  std::vector<std::wstring> split(words, words + count);
  // The array and its strings are one block, so it is freed only after the words are copied.
  LocalFree(words);
  return split;
}

TEST(CommandLine, SplitsAsTheSystemDoes) {
  const std::wstring lines[] = {
      L"welkor5.exe -G1 -D7 -N",
      L"\"C:\\Program Files\\Welkor\\welkor5.exe\" -AC:\\ALLFIX -S\\\\server\\share\\stats",
      L"w.exe \"-AC:\\My Allfix\\\\\" -G1",
      L"w.exe \"-AC:\\My Allfix\\\" -G1",
      L"w.exe a\\\\\\\"b c\\\\\\\\\"d e\" f\\g",
      L"w.exe \"a\"\"b\" c \"\"\"\" \"\"\"\"\"\" x\"\"\"y\"\"\"\"z",
      L"w.exe \"\" x \t\"\"\t y   ",
      L"\"w.exe\"-G1 \"unclosed -D7",
      L"w.exe \\\"\"\" a\\\\\"\" b",
      L"w.exe -A\u00c4rea\u2500 \"-S\u0416 \u00e9\"",
      L"  w.exe",
      L"w.exe",
  };
  for (const std::wstring& line : lines) {
    // Narrowed for the failure message alone, where characters such as U+2500 are lost; the
    // comparison uses the wide strings.
    const std::string shown(line.begin(), line.end());
    EXPECT_EQ(SplitCommandLine(line), SystemSplit(line)) << shown;
  }
  EXPECT_EQ(SplitCommandLine(L"w.exe \"-AC:\\My Allfix\\\\\" -G1"),
            (std::vector<std::wstring>{L"w.exe", L"-AC:\\My Allfix\\", L"-G1"}));
  // Not in the table, because the system's call gives the path of the executable for an empty
  // line.
  EXPECT_EQ(SplitCommandLine(L""), std::vector<std::wstring>{L""});
}

}  // namespace
}  // namespace welkor
