#pragma once
// A PATH value as Windows keeps it: folders separated by ";". The installer
// adds its programs' folder as one entry and the uninstaller takes it out
// again, leaving every other byte of the value as it was, whatever its
// length.

#include <string>
#include <string_view>

namespace welkor {

// Whether PATH entry `entry` names `folder`: the same text but for letter
// case (ASCII), "/" for "\", quotes around the entry and backslashes at its
// end.
bool NamesFolder(std::wstring_view entry, std::wstring_view folder);

// Whether an entry of `path` names `folder`.
bool HasPathEntry(std::wstring_view path, std::wstring_view folder);

// `path` with `folder` as its last entry; `path` itself when an entry
// already names it. A value that ends in ";" gets the entry and a ";" after
// it, so that WithoutPathEntry gives the value back byte for byte.
std::wstring WithPathEntry(std::wstring_view path, std::wstring_view folder);

// `path` without the entries that name `folder`: each goes with the ";"
// after it, or, the last one, with the ";" before it. Every other entry and
// separator stays as it was.
std::wstring WithoutPathEntry(std::wstring_view path, std::wstring_view folder);

}  // namespace welkor
