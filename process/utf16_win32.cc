/*
 * Converts between UTF-8, the OEM code page and UTF-16, and turns paths into a form the wide file
 * calls accept at any length. Each conversion calls the system twice, first to measure and then to
 * fill a string of that size.
 */
#include "process/utf16_win32.h"

#include <windows.h>

#include <climits>

namespace welkor {

std::string Utf8FromUtf16(std::wstring_view text) {
  // The system call takes int lengths. A UTF-16 unit gives at most three UTF-8 bytes, so this
  // limit keeps the result within range too.
  if (text.empty() || text.size() > INT_MAX / 4) return {};
  const int length = static_cast<int>(text.size());
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) return {};
  std::string result(static_cast<std::size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), length, result.data(), bytes, nullptr, nullptr);
  return result;
}

namespace {

std::optional<std::wstring> Widen(unsigned codePage, DWORD flags, std::string_view text) {
  // The system call rejects a length of zero, yet empty text is valid and must not look like a
  // failure.
  if (text.empty()) return std::wstring();
  if (text.size() > INT_MAX / 2) return std::nullopt;
  const int length = static_cast<int>(text.size());
  const int units = MultiByteToWideChar(codePage, flags, text.data(), length, nullptr, 0);
  if (units <= 0) return std::nullopt;
  std::wstring result(static_cast<std::size_t>(units), L'\0');
  MultiByteToWideChar(codePage, flags, text.data(), length, result.data(), units);
  return result;
}

}  // namespace

std::optional<std::wstring> Utf16FromUtf8(std::string_view text) {
  // The flag makes malformed UTF-8 fail instead of being replaced, which lets SystemPath try the
  // OEM code page next.
  return Widen(CP_UTF8, MB_ERR_INVALID_CHARS, text);
}

std::wstring Utf16FromOem(std::string_view text) { return Widen(CP_OEMCP, 0, text).value_or(std::wstring()); }

std::optional<std::wstring> SystemPath(std::string_view path) {
  if (path.empty() || path.find('\0') != std::string_view::npos) return std::nullopt;
  std::wstring wide = Utf16FromUtf8(path).value_or(std::wstring());
  if (wide.empty()) wide = Utf16FromOem(path);
  if (wide.empty()) return std::nullopt;
  if (wide.rfind(L"\\\\?\\", 0) == 0) return wide;  // already in the long form
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    // The long form is taken literally by the system, so relative parts, dots and forward slashes
    // have to be resolved before the prefix goes on.
    const DWORD length = GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return wide;  // as it stands: the call will tell what is wrong
    if (length < full.size()) {
      full.resize(length);
      break;
    }
    full.resize(length);
  }
  // Leave room for a file name of 8.3 (the plain form's directories end 12
  // before MAX_PATH).
  if (full.size() < MAX_PATH - 12 || full.rfind(L"\\\\.\\", 0) == 0) return full;
  // With MAX_PATH at 260, a path of 247 characters was returned plain and one of 248 gets here. A
  // share needs UNC in place of its two leading backslashes.
  if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

}  // namespace welkor
