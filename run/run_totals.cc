/*
 * Forms the display texts of the totals, in integer arithmetic throughout.
 */
#include "run/run_totals.h"

#include "textutil/strings.h"

namespace welkor {

std::string SizeText(int64_t totalBytes) {
  // The unit is chosen before rounding: 1048575 gives "1024.0 KB", 1048576 gives "1.0 MB".
  const uint64_t divisor = totalBytes < 1048576 ? 1024 : 1048576;
  // Negated as unsigned, because negating INT64_MIN as signed would overflow.
  const uint64_t magnitude = totalBytes < 0 ? 0 - static_cast<uint64_t>(totalBytes) : static_cast<uint64_t>(totalBytes);
  // (10 * magnitude + divisor / 2) / divisor, without overflowing.
  const uint64_t tenths = magnitude / divisor * 10 + (magnitude % divisor * 10 + divisor / 2) / divisor;
  return (totalBytes < 0 ? "-" : "") + DecimalText(static_cast<int64_t>(tenths / 10)) + "." +
         DecimalText(static_cast<int64_t>(tenths % 10)) + (divisor == 1024 ? " KB" : " MB");
}

void FinishTotals(RunTotals& totals) {
  totals.bytesText = DecimalText(totals.totalBytes);
  totals.filesText = DecimalText(totals.fileCount);
  totals.sizeText = SizeText(totals.totalBytes);
}

}  // namespace welkor
