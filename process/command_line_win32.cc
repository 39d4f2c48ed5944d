/*
 * Splits a command line in two stages: the program's name by its own simpler rule, then one
 * argument for each pass of the outer loop. Within an argument, the quote count and the length of
 * the current backslash run decide what the next character means.
 */
#include "process/command_line_win32.h"

namespace welkor {
namespace {

bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t'; }

}  // namespace

std::vector<std::wstring> SplitCommandLine(std::wstring_view line) {
  std::vector<std::wstring> words;
  std::size_t i = 0;
  std::wstring word;
  if (i < line.size() && line[i] == L'"') {
    const std::size_t end = line.find(L'"', i + 1);
    word = line.substr(i + 1, end == std::wstring_view::npos ? std::wstring_view::npos : end - i - 1);
    i = end == std::wstring_view::npos ? line.size() : end + 1;
  } else {
    while (i < line.size() && !IsBlank(line[i])) word += line[i++];
  }
  words.push_back(std::move(word));

  for (;;) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    word.clear();
    int quotes = 0;                // 1 inside a quoted run
    std::size_t backslashes = 0;   // the backslashes just before, already in `word`
    while (i < line.size() && !(quotes == 0 && IsBlank(line[i]))) {
      const wchar_t c = line[i++];
      if (c == L'\\') {
        word += c;
        ++backslashes;
        continue;
      }
      if (c != L'"') {
        word += c;
        backslashes = 0;
        continue;
      }
      // The backslashes are already in the word, so half of them are taken off again. With three
      // before a quote, one goes, and the second of the two left is overwritten by the quote.
      word.resize(word.size() - backslashes / 2);
      if (backslashes % 2 == 1) {
        word.back() = L'"';  // the odd backslash left becomes the quote
      } else {
        ++quotes;
      }
      backslashes = 0;
      for (; i < line.size() && line[i] == L'"'; ++i) {
        if (++quotes == 3) {
          word += L'"';
          quotes = 0;
        }
      }
      if (quotes == 2) quotes = 0;
    }
    // Pushed even when empty, which is how "" becomes an argument.
    words.push_back(word);
  }
  return words;
}

}  // namespace welkor
