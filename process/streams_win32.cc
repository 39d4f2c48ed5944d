#include "process/streams.h"

#include <io.h>
#include <windows.h>

#include <algorithm>
#include <climits>
#include <string>

#include "process/utf16_win32.h"

namespace welkor {
namespace {

bool WriteBytes(HANDLE handle, std::string_view bytes) {
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// The program's text (UTF-8; bytes that are not are read in the OEM code
// page) as UTF-16.
std::wstring Wide(std::string_view text) { return Utf16FromUtf8(text).value_or(Utf16FromOem(text)); }

// A console is given UTF-16, so that it shows every character whatever its
// code page.
bool WriteToConsole(HANDLE handle, std::string_view text) {
  const std::wstring wide = Wide(text);
  std::wstring_view rest(wide);
  while (!rest.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(rest.size(), 8192));
    DWORD written = 0;
    if (!WriteConsoleW(handle, rest.data(), chunk, &written, nullptr) || written == 0) return false;
    rest.remove_prefix(written);
  }
  return true;
}

// A file or a pipe gets the text as cmd's own output is written: in the
// console's code page (the OEM code page without a console), which TYPE
// shows as it is, with CR LF line ends. A character that the code page
// lacks becomes the system's nearest one, or "?".
std::string ForFile(std::string_view text) {
  const UINT codePage = GetConsoleOutputCP() != 0 ? GetConsoleOutputCP() : GetOEMCP();
  const std::wstring wide = Wide(text);
  std::string narrow;
  if (!wide.empty() && wide.size() <= INT_MAX / 4) {
    const int length = static_cast<int>(wide.size());
    const int bytes = WideCharToMultiByte(codePage, 0, wide.data(), length, nullptr, 0, nullptr, nullptr);
    if (bytes > 0) {
      narrow.resize(static_cast<std::size_t>(bytes));
      WideCharToMultiByte(codePage, 0, wide.data(), length, narrow.data(), bytes, nullptr, nullptr);
    }
  }
  if (narrow.empty()) narrow = text;  // nothing the system could convert: the bytes as they are
  std::string lines;
  lines.reserve(narrow.size() + narrow.size() / 16);
  for (std::size_t i = 0; i < narrow.size(); ++i) {
    if (narrow[i] == '\n' && (i == 0 || narrow[i - 1] != '\r')) lines += '\r';
    lines += narrow[i];
  }
  return lines;
}

}  // namespace

bool WriteAll(int fd, std::string_view bytes) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return false;
  if (bytes.empty()) return true;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) return WriteToConsole(handle, bytes);
  return WriteBytes(handle, ForFile(bytes));
}

// A pipe whose reader has gone makes WriteFile fail: nothing ends the process.
void IgnoreBrokenPipes() {}

}  // namespace welkor
