#pragma once
// Decoders that copy a whole StatRecord or AreaIndexRecord, for the tests
// and the fuzz harnesses; the run reads statistics records in place
// (DecodeStatRecordView) and FAREAS.IDX's tags from its blocks.

#include "allfix/records.h"

namespace welkor {

StatRecord DecodeStatRecord(Bytes bytes, FormatGeneration generation);
AreaIndexRecord DecodeAreaIndexRecord(Bytes bytes, FormatGeneration generation);

}  // namespace welkor
