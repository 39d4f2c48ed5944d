#pragma once
// A whole run carved from one fuzz input: the build, the arguments, the
// environment and the six files of the Allfix directory.
//
// Input layout: two flag bytes, then pieces separated by kPieceSeparator:
// the arguments (separated by NUL bytes), then the files in the order of
// testing::kAllfixFiles. Pieces missing at the end are empty files.
//   flags 0: bit 0  V500 layouts (else Pre500)
//            bit 1  OS/2 tag (else DOS)
//            bit 2  the harness gives no -A of its own
//            bit 3  the harness gives no -S of its own
//            bit 4  AF names the Allfix directory in the environment
//            bit 5  ... spelt "af"
//            bit 6  a SysHelp.Hlp in the current directory
//            bit 7  the harness's -A and -S come after the input's arguments
//   flags 1: bits 0-5  which of the six files exist
//            bit 6     the SETUP.FIX piece is compact (see ExpandSetupPiece)
//            bit 7     the files' names on disk are in lower case
// Each file is cut to a few KB, so that a run takes well under a millisecond.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "allfix/generation.h"
#include "allfix/testing/allfix_writer.h"
#include "run/build_config.h"

namespace welkor::fuzz {

struct RunCase {
  BuildConfig build;
  bool harnessAllfixPath = true;
  bool harnessStatisticPath = true;
  bool allfixInEnvironment = false;
  bool lowerCaseEnvironmentName = false;
  bool helpFile = false;
  bool harnessPathsLast = false;
  bool lowerCaseNames = false;
  std::vector<std::string> arguments;  // the input's own, before the harness rewrites paths
  // The files' bytes, in the order of testing::kAllfixFiles; none when absent.
  std::array<std::optional<std::string>, testing::kAllfixFiles.size()> files;
};

// The bytes of SETUP.FIX from its piece. A compact piece is the sysop name's
// length byte and characters, then the AKA table's bytes; the rest of the
// 17884-byte image is zero. A piece that is not compact is the file itself.
std::string ExpandSetupPiece(std::string_view piece, FormatGeneration generation, bool compact);

RunCase CarveRunCase(std::string_view input);

// The input that carves a run with these flag bytes, arguments and pieces.
std::string PackRunInput(uint8_t flags0, uint8_t flags1, const std::vector<std::string>& arguments,
                         const std::array<std::string, testing::kAllfixFiles.size()>& pieces);

}  // namespace welkor::fuzz
