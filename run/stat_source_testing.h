#pragma once
// For the tests: the entries of a StatSource one at a time across its
// blocks, as the scan reads them, with the failure that ended them.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "files/file_system.h"
#include "files/name_cache.h"
#include "run/stat_source.h"

namespace welkor::testing {

// STATFILE.IDX's bytes for entries pointing at `positions`.
inline std::string IndexOf(const std::vector<int32_t>& positions) {
  std::string index;
  for (const int32_t position : positions) {
    index.append(4, '\0');
    for (int i = 0; i < 4; ++i) index += static_cast<char>(static_cast<uint32_t>(position) >> (8 * i));
  }
  return index;
}

// STATFILE.IDX and STATFILE.FIX of the host's directory `dir`, opened.
struct OpenedStatFiles {
  NameCache names{HostFileSystem()};
  FileResult<InputFile> index = FileError{};
  FileResult<InputFile> data = FileError{};

  explicit OpenedStatFiles(const std::filesystem::path& dir)
      : index(InputFile::Open(names, ToText(dir / "STATFILE.IDX"))),
        data(InputFile::Open(names, ToText(dir / "STATFILE.FIX"))) {}

  static std::string ToText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
  }
};

struct StatEntries {
  StatSource& source;
  std::optional<FileError> failure{};

  // The next entry; false after the last one, or when a block's read failed.
  bool Next(StatSourceEntry& entry) {
    while (!source.Next(entry)) {
      const FileResult<bool> block = source.NextBlock();
      if (!block) failure = block.error();
      if (!block || !*block) return false;
    }
    return true;
  }
  // The errno value of the failure when it was a read of `fileName`, else 0.
  int ErrorOf(const char* fileName) const { return failure && failure->path == fileName ? failure->code : 0; }
};

}  // namespace welkor::testing
