/*
 * Turns a flat fuzz input into the settings, arguments and files of one run, and packs such parts
 * back into an input. Carving takes input of any length: absent flag bytes get defaults and absent
 * pieces count as empty. Packing writes the same layout, so a change to the flag bytes or the
 * order of pieces must be made on both sides.
 */
#include "fuzz/run_case.h"

#include <algorithm>

#include "allfix/layout.h"
#include "fuzz/fuzz_check.h"

namespace welkor::fuzz {
namespace {

// Per file, in the order of testing::kAllfixFiles: the most bytes carved.
constexpr std::array<std::size_t, testing::kAllfixFiles.size()> kMaxFileBytes = {
    4096, 16384, 8192, 4096, 8192, kSetupImageBytes + 64};

bool Bit(uint8_t flags, int bit) { return (flags >> bit & 1) != 0; }

}  // namespace

std::string ExpandSetupPiece(std::string_view piece, FormatGeneration generation, bool compact) {
  if (!compact) return std::string(piece);
  const SetupImageLayout& layout = SetupImageLayoutOf(generation);
  std::string image(kSetupImageBytes, '\0');
  if (piece.empty()) return image;
  // Capped at the piece's size so that the second substr stays in range: a length byte of 200 in a
  // 10-byte piece gives 10, leaving no AKA bytes.
  const std::size_t nameBytes = std::min<std::size_t>(1 + static_cast<uint8_t>(piece[0]), piece.size());
  image.replace(layout.sysopName.offset, nameBytes, piece.substr(0, nameBytes));
  const std::string_view akas = piece.substr(nameBytes, kAkaCount * kNodeAddressBytes);
  image.replace(layout.akaTable, akas.size(), akas);
  return image;
}

RunCase CarveRunCase(std::string_view input) {
  RunCase run;
  const uint8_t flags0 = input.size() > 0 ? static_cast<uint8_t>(input[0]) : 0;
  // Without a second flag byte, 0x3F makes all six files exist, with SETUP.FIX not compact.
  const uint8_t flags1 = input.size() > 1 ? static_cast<uint8_t>(input[1]) : 0x3F;
  input.remove_prefix(std::min<std::size_t>(2, input.size()));
  run.build = {Bit(flags0, 1) ? ProgramTag::Os2 : ProgramTag::Dos,
               Bit(flags0, 0) ? FormatGeneration::V500 : FormatGeneration::Pre500};
  run.harnessAllfixPath = !Bit(flags0, 2);
  run.harnessStatisticPath = !Bit(flags0, 3);
  run.allfixInEnvironment = Bit(flags0, 4);
  run.lowerCaseEnvironmentName = Bit(flags0, 5);
  run.helpFile = Bit(flags0, 6);
  run.harnessPathsLast = Bit(flags0, 7);
  run.lowerCaseNames = Bit(flags1, 7);

  const std::vector<std::string_view> pieces = SplitPieces(input, 1 + testing::kAllfixFiles.size());
  // An empty argument between two NULs is kept, but a final NUL adds none: "a", NUL, NUL, "b"
  // gives three arguments, "a" and NUL only one.
  for (std::string_view rest = pieces[0]; !rest.empty();) {
    const std::size_t end = std::min(rest.find('\0'), rest.size());
    run.arguments.emplace_back(rest.substr(0, end));
    rest.remove_prefix(std::min(end + 1, rest.size()));
  }
  for (std::size_t i = 0; i < testing::kAllfixFiles.size(); ++i) {
    // An absent file stays nullopt, unlike an empty one, and its piece is still skipped over, so
    // later files keep their places.
    if (!Bit(flags1, static_cast<int>(i))) continue;
    std::string_view piece = i + 1 < pieces.size() ? pieces[i + 1] : std::string_view();
    if (testing::kAllfixFiles[i] == testing::AllfixFile::Setup) {
      run.files[i] = ExpandSetupPiece(piece, run.build.generation, Bit(flags1, 6));
    } else {
      run.files[i] = std::string(piece);
    }
    // Applied after expansion, whose full image fits within the limit for SETUP.FIX.
    if (run.files[i]->size() > kMaxFileBytes[i]) run.files[i]->resize(kMaxFileBytes[i]);
  }
  return run;
}

std::string PackRunInput(uint8_t flags0, uint8_t flags1, const std::vector<std::string>& arguments,
                         const std::array<std::string, testing::kAllfixFiles.size()>& pieces) {
  std::string input{static_cast<char>(flags0), static_cast<char>(flags1)};
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (i > 0) input += '\0';
    input += arguments[i];
  }
  for (const std::string& piece : pieces) {
    // Written before empty pieces too, as carving finds each file by its position.
    input += kPieceSeparator;
    input += piece;
  }
  return input;
}

}  // namespace welkor::fuzz
