#pragma once
// Windows speaks UTF-16 (wchar_t); the program speaks UTF-8. Text taken
// from the system (arguments, environment, directory, file names) and text
// handed to it are converted here.

#include <optional>
#include <string>
#include <string_view>

namespace welkor {

// Unpaired surrogates become U+FFFD.
std::string Utf8FromUtf16(std::wstring_view text);

// Nothing when `text` is not valid UTF-8.
std::optional<std::wstring> Utf16FromUtf8(std::string_view text);

// `text` read as the OEM code page (a DOS program's bytes, code page 437 on
// most systems).
std::wstring Utf16FromOem(std::string_view text);

// Host path `path` in the form the wide-character calls take: UTF-8 (or,
// when it is not valid UTF-8, the OEM code page) as UTF-16, made full from
// the current directory (the drive's own one for "C:NAME"), with "\\?\"
// in front when it is too long for the plain form. Nothing for an empty
// path or one holding a NUL.
std::optional<std::wstring> SystemPath(std::string_view path);

}  // namespace welkor
