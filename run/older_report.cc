/*
 * Tells whether a report is already there and which date its header shows. FindOlderReport looks
 * the path up, opens the file and passes the bytes it read to HeaderDate, which tests pieces of
 * the second line with IsDate. Each step that fails returns what is known by then.
 */
#include "run/older_report.h"

#include <array>
#include <cstdint>

#include "files/input_file.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// Enough for the header's first two lines of 79 characters and their line
// ends.
constexpr std::size_t kHeadBytes = 256;

// Checks the form alone, not the calendar: 99.99.9999 passes, 5.03.1997 fails on its length.
bool IsDate(std::string_view text) {
  constexpr std::string_view kShape = "00.00.0000";
  if (text.size() != kShape.size()) return false;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    if (kShape[i] == '.' ? text[i] != '.' : !IsDigit(text[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> HeaderDate(std::string_view start) {
  const std::size_t firstEnd = start.find("\r\n");
  if (firstEnd == std::string_view::npos) return std::nullopt;
  std::string_view line = start.substr(firstEnd + 2);
  // Without a second line end, find gives npos and substr keeps all the rest.
  line = line.substr(0, line.find("\r\n"));
  constexpr std::size_t kDateLength = 10;
  for (std::size_t at = line.size(); at >= kDateLength; --at) {
    const std::string_view candidate = line.substr(at - kDateLength, kDateLength);
    if (IsDate(candidate)) return std::string(candidate);
  }
  return std::nullopt;
}

OlderReport FindOlderReport(NameCache& names, std::string_view dosPath) {
  OlderReport older;
  FileResult<FoundFile> found = names.Find(dosPath);
  if (!found || !found->exists) return older;
  older.exists = true;
  FileResult<InputFile> file = InputFile::Open(names, dosPath);
  if (!file) return older;
  std::array<char, kHeadBytes> head{};
  const FileResult<std::size_t> read = file->ReadAt(0, head.data(), head.size());
  if (!read) return older;
  // Only the bytes read count, so the zeros filling `head` behind a short file stay out.
  older.date = HeaderDate(std::string_view(head.data(), *read));
  return older;
}

}  // namespace welkor
