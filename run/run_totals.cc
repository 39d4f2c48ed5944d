#include "run/run_totals.h"

#include "textutil/strings.h"

namespace welkor {

CountedString SizeText(int32_t totalBytes) {
  const int64_t divisor = totalBytes < 1048576 ? 1024 : 1048576;
  const int64_t magnitude = totalBytes < 0 ? -static_cast<int64_t>(totalBytes) : totalBytes;
  const int64_t tenths = (10 * magnitude + divisor / 2) / divisor;
  return (totalBytes < 0 ? "-" : "") + DecimalText(tenths / 10) + "." + DecimalText(tenths % 10) +
         (divisor == 1024 ? " KB" : " MB");
}

void FinishTotals(RunTotals& totals) {
  totals.bytesText = DecimalText(totals.totalBytes);
  totals.filesText = DecimalText(totals.fileCount);
  totals.sizeText = SizeText(totals.totalBytes);
}

}  // namespace welkor
