/*
 * Answers the program's questions about its host through the Windows API. Text arrives as UTF-16
 * and leaves as UTF-8, so the arguments come from the system's command line and main()'s are
 * ignored. RandomTag turns to WallClockNs when RtlGenRandom fails.
 */
#include "process/process.h"

#include <windows.h>
#include <ntsecapi.h>

#include <cwchar>

#include "process/command_line_win32.h"
#include "process/utf16_win32.h"

namespace welkor {

std::vector<std::string> HostArguments(int, char**) {
  const std::vector<std::wstring> words = SplitCommandLine(GetCommandLineW());
  std::vector<std::string> arguments;
  for (std::size_t i = 1; i < words.size(); ++i) arguments.push_back(Utf8FromUtf16(words[i]));
  return arguments;
}

CalendarDate HostToday() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return {now.wYear, now.wMonth, now.wDay};
}

std::string HostCurrentDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetCurrentDirectoryW(static_cast<DWORD>(path.size()), path.data());
    if (length == 0) return "\\";
    // On success the length leaves out the closing NUL; when the buffer is too small it is the
    // size needed, NUL included. A length below the size therefore means that the path is in.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(length);
  }
  // The long-path form (\\?\C:\...) as the user knows it (C:\...).
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) {
    // \\?\UNC\server\share becomes \\server\share. This form is tested first because the shorter
    // prefix below matches it too.
    path.replace(0, 8, L"\\\\");
  } else if (path.rfind(L"\\\\?\\", 0) == 0) {
    path.erase(0, 4);
  }
  return Utf8FromUtf16(path);
}

std::vector<std::pair<std::string, std::string>> HostEnvironment() {
  std::vector<std::pair<std::string, std::string>> result;
  wchar_t* block = GetEnvironmentStringsW();
  if (block == nullptr) return result;
  // The block holds NUL-terminated strings one after another and closes with an empty one.
  for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
    const std::wstring_view text(entry);
    // "=C:=C:\FIDO": the current directories of the drives, not variables.
    const auto equals = text.find(L'=', 1);
    if (text.front() == L'=' || equals == std::wstring_view::npos) continue;
    std::wstring name(text.substr(0, equals));
    for (wchar_t& c : name) {
      // Only a to z are raised: Path becomes PATH, and letters outside ASCII keep their case.
      if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
    }
    result.emplace_back(Utf8FromUtf16(name), Utf8FromUtf16(text.substr(equals + 1)));
  }
  FreeEnvironmentStringsW(block);
  return result;
}

int ProcessId() { return static_cast<int>(GetCurrentProcessId()); }

std::string HostUserName(uint32_t) { return ""; }  // files carry no POSIX owners here
std::string HostGroupName(uint32_t) { return ""; }

uint64_t RandomTag() {
  uint64_t tag = 0;
  if (!RtlGenRandom(&tag, sizeof tag)) {
    // No random source: the clock and the process id, which still differ
    // from run to run.
    tag = static_cast<uint64_t>(WallClockNs()) * 0x9E3779B97F4A7C15ull ^ GetCurrentProcessId();
  }
  return tag;
}

int64_t WallClockNs() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const int64_t ticks = static_cast<int64_t>((static_cast<uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime);
  constexpr int64_t kTicksFrom1601To1970 = 116444736000000000;
  // A FILETIME tick is 100 ns, so one tick past the start of 1970 gives 100.
  return (ticks - kTicksFrom1601To1970) * 100;
}

void SleepMilliseconds(int milliseconds) {
  // A negative count cast to DWORD would become a huge wait; -1 would be INFINITE.
  if (milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
}

}  // namespace welkor
