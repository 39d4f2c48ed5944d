#pragma once
// A failure to read one of Allfix's files for another reason than its
// absence: the run ends with it before it publishes a report.

#include <string>
#include <string_view>

namespace welkor {

struct AllfixReadFailure {
  std::string_view fileName;  // "FAREAS.IDX", ...
  int error = 0;              // its errno value
  std::string reason;         // why, when the errno value's own text does not tell
};

}  // namespace welkor
