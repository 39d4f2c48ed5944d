/*
 * Edits a PATH value purely as text, touching neither disk nor registry. Entries cuts the value
 * into spans, NamesFolder decides whether a span means the folder, and the add and remove
 * functions copy the original characters, so normalising affects comparisons and not what is
 * returned.
 */
#include "installer/path_list.h"

#include <vector>

namespace welkor {
namespace {

wchar_t Folded(wchar_t c) {
  if (c == L'/') return L'\\';
  return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

std::wstring_view Bare(std::wstring_view entry) {
  // Quotes go first, since a final backslash may sit inside them: "C:\bin\" with its quotes
  // becomes C:\bin.
  if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') entry = entry.substr(1, entry.size() - 2);
  while (!entry.empty() && (entry.back() == L'\\' || entry.back() == L'/')) entry.remove_suffix(1);
  return entry;
}

// Where each entry of `path` begins and ends (the separators between).
struct Span {
  std::size_t begin;
  std::size_t end;
};

std::vector<Span> Entries(std::wstring_view path) {
  std::vector<Span> spans;
  std::size_t begin = 0;
  for (;;) {
    const std::size_t end = path.find(L';', begin);
    // Empty entries count, so N separators give N + 1 spans: ";" gives {0,0} and {1,1}, an empty
    // path {0,0}.
    spans.push_back({begin, end == std::wstring_view::npos ? path.size() : end});
    if (end == std::wstring_view::npos) return spans;
    begin = end + 1;
  }
}

}  // namespace

bool NamesFolder(std::wstring_view entry, std::wstring_view folder) {
  entry = Bare(entry);
  folder = Bare(folder);
  // An empty entry, such as the one after a final ";", names no folder, not even an empty one.
  if (entry.empty() || entry.size() != folder.size()) return false;
  for (std::size_t i = 0; i < entry.size(); ++i) {
    if (Folded(entry[i]) != Folded(folder[i])) return false;
  }
  return true;
}

bool HasPathEntry(std::wstring_view path, std::wstring_view folder) {
  for (const Span& span : Entries(path)) {
    if (NamesFolder(path.substr(span.begin, span.end - span.begin), folder)) return true;
  }
  return false;
}

std::wstring WithPathEntry(std::wstring_view path, std::wstring_view folder) {
  std::wstring result(path);
  if (HasPathEntry(path, folder)) return result;
  if (path.empty()) return std::wstring(folder);
  if (path.back() == L';') return result.append(folder).append(L";");
  return result.append(L";").append(folder);
}

std::wstring WithoutPathEntry(std::wstring_view path, std::wstring_view folder) {
  const std::vector<Span> spans = Entries(path);
  std::wstring result;
  bool kept = false;  // an entry is in `result`, so a later one needs the separator before it
  bool dropped = false;
  for (const Span& span : spans) {
    const std::wstring_view entry = path.substr(span.begin, span.end - span.begin);
    if (NamesFolder(entry, folder)) {
      dropped = true;
      continue;
    }
    if (kept) result += L';';
    result += entry;
    // Set for an empty entry too, which a test of result.empty() would miss: ";F;" without F keeps
    // two empty entries, hence ";".
    kept = true;
  }
  if (!dropped) return std::wstring(path);
  return result;
}

}  // namespace welkor
