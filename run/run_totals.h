#pragma once
// The totals of a statistics run: the kept files and their bytes, as the
// file report's totals box states them and the node report repeats them.

#include <cstdint>

#include "textutil/text_capacity.h"

namespace welkor {

struct RunTotals {
  int64_t fileCount = 0;
  int64_t totalBytes = 0;  // the sum of the records' sizes, each a signed 32-bit value
  // Formed once the scan is over (FinishTotals).
  std::string bytesText;
  std::string filesText;
  std::string sizeText;  // "1.5 KB", "1.3 MB"
};

// `totalBytes` ÷ 1024 as "n.n KB" below 1048576, else ÷ 1048576 as "n.n MB",
// a half rounded away from zero.
std::string SizeText(int64_t totalBytes);

// Forms the three texts from the counts.
void FinishTotals(RunTotals& totals);

}  // namespace welkor
