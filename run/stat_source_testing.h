#pragma once
// For the tests: the entries of a StatSource one at a time across its
// blocks, as the scan reads them, with the failure that ended them.

#include <optional>

#include "files/file_system.h"
#include "run/stat_source.h"

namespace welkor::testing {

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
