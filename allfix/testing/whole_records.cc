/*
 * Decodes a record into owned strings, so the result stays usable after the bytes it was read from
 * are gone.
 */
#include "allfix/testing/whole_records.h"

#include <algorithm>

namespace welkor {

StatRecord DecodeStatRecord(Bytes bytes, FormatGeneration generation) {
  const StatRecordView view = DecodeStatRecordView(bytes, generation);
  return {std::string(view.areaName), view.received, std::string(view.fileName), view.size, view.sender};
}

AreaIndexRecord DecodeAreaIndexRecord(Bytes bytes, FormatGeneration generation) {
  const AreaIndexLayout& layout = AreaIndexLayoutOf(generation);
  // The minimum keeps a short span whole; first() must not be given more than size().
  const Bytes record = bytes.first(std::min(bytes.size(), layout.bytes));
  return {std::string(ReadText(record, layout.areaName)), ReadU8(record, layout.groupNumber)};
}

}  // namespace welkor
