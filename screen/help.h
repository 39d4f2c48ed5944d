#pragma once
// The help-file hook run at start-up. (Declarations to be completed with the
// toolkit.)

#include <optional>

#include "host/files.h"
#include "textutil/counted_string.h"

namespace welkor {

struct HelpState {
  CountedString helpFileName = "SysHelp.Hlp";
  std::optional<InputFile> helpFile;  // open for the whole run once found
};

}  // namespace welkor
