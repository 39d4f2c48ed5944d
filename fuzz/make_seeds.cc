// Writes the harnesses' seed corpus from the two sample Allfix directories
// (tools/make_sample, made for 5 March 1997, the date of the in-process
// runs): one folder per harness, a few small files each.
//
//   make_seeds SAMPLE_PRE500 SAMPLE_V500 CORPUS
#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "allfix/layout.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/run_case.h"
#include "run/diagnostics.h"
#include "run/driver.h"
#include "screen/testing/fake_devices.h"
#include "textutil/strings.h"

namespace {

namespace fs = std::filesystem;
using namespace welkor;
using welkor::testing::AllfixFile;
using welkor::testing::kAllfixFiles;

// Of the sample's 300 statistics entries and 8 nodes, to keep the seeds small.
constexpr std::size_t kStatEntries = 40;
constexpr std::size_t kFewStatEntries = 8;
constexpr std::size_t kFewNodes = 3;

using Pieces = std::array<std::string, kAllfixFiles.size()>;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A file of the sample directory, whatever the letter case of its name.
std::string SampleFile(const fs::path& directory, AllfixFile file) {
  const std::string wanted(testing::AllfixFileName(file));
  for (const fs::directory_entry& entry : fs::directory_iterator(directory)) {
    if (UpperCopy(entry.path().filename().string()) == wanted) return ReadFile(entry.path());
  }
  return {};
}

// SETUP.FIX as a compact piece (run_case.h): the sysop name, the AKA table.
std::string CompactSetup(const std::string& setup, FormatGeneration generation) {
  const SetupImageLayout& layout = SetupImageLayoutOf(generation);
  std::string piece = setup.substr(layout.sysopName.offset, 1 + static_cast<uint8_t>(setup[layout.sysopName.offset]));
  return piece + setup.substr(layout.akaTable, kAkaCount * kNodeAddressBytes);
}

// The sample's files as pieces, with the first statistics entries only.
Pieces SamplePieces(const fs::path& directory, FormatGeneration generation) {
  Pieces pieces;
  for (std::size_t i = 0; i < kAllfixFiles.size(); ++i) pieces[i] = SampleFile(directory, kAllfixFiles[i]);
  pieces[0].resize(kStatEntries * kStatIndexRecordBytes);
  pieces[1].resize(kStatEntries * StatRecordLayoutOf(generation).bytes);
  pieces[5] = CompactSetup(pieces[5], generation);
  return pieces;
}

// Fewer entries and nodes still.
Pieces FewerOf(Pieces pieces, FormatGeneration generation) {
  pieces[0].resize(kFewStatEntries * kStatIndexRecordBytes);
  pieces[1].resize(kFewStatEntries * StatRecordLayoutOf(generation).bytes);
  pieces[4].resize(kFewNodes * kNodeRecordBytes);
  return pieces;
}

std::string Le32(int32_t value) {
  std::string bytes;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(static_cast<uint32_t>(value) >> (8 * i) & 0xFF);
  return bytes;
}

void WriteRunSeeds(const fs::path& corpus, const Pieces& pre500, const Pieces& v500) {
  const fs::path dir = corpus / "fuzz_run";
  constexpr uint8_t kAllFiles = 0x3F, kCompactSetup = 0x40, kLowerCaseNames = 0x80;
  constexpr uint8_t kV500 = 0x01, kOs2 = 0x02, kNoOwnAllfix = 0x04, kNoOwnStatistic = 0x08, kAfSet = 0x10,
                    kAfLower = 0x20, kHelpFile = 0x40, kOwnPathsLast = 0x80;
  const uint8_t files = kAllFiles | kCompactSetup;
  auto seed = [&](const char* name, uint8_t flags0, uint8_t flags1, std::vector<std::string> arguments,
                  const Pieces& pieces) {
    WriteFile(dir / name, fuzz::PackRunInput(flags0, flags1, arguments, pieces));
  };
  seed("pre500-dos", 0, files, {"-G1", "-D30", "-N"}, pre500);
  seed("v500-os2", kV500 | kOs2 | kHelpFile, files | kLowerCaseNames, {"-g1", "-d30", "-n"}, v500);
  const Pieces fewPre500 = FewerOf(pre500, FormatGeneration::Pre500);
  const Pieces fewV500 = FewerOf(v500, FormatGeneration::V500);
  seed("v500-dos-af", kV500 | kNoOwnAllfix | kAfSet, files, {"-G1", "-D45", "-N"}, fewV500);
  seed("pre500-os2-af-lower", kOs2 | kNoOwnAllfix | kAfSet | kAfLower, files, {"-G1", "-D10", "-N"}, fewPre500);
  seed("own-paths", kNoOwnAllfix | kNoOwnStatistic, files, {"-Afido\\allfix\\", "-SFIDO/STATS", "-G1", "-D40", "-N"},
       fewPre500);
  seed("usage", kNoOwnAllfix | kNoOwnStatistic, files, {}, {});
  seed("six-arguments", 0, files, {"-G1", "-D1", "-N", "-X"}, {});
  seed("allfix-path-empty", 0, files, {"-A"}, {});
  seed("statistics-missing", kOwnPathsLast, kAllFiles & ~0x02, {"-G1", "-D30"}, fewPre500);
  seed("statistic-path-missing", kNoOwnStatistic, files, {"-G1", "-SNOWHERE"}, fewPre500);
  // The reports at the root, reached through "..".
  seed("statistic-path-parent", 0, files, {"-G1", "-N", "-S.."}, fewPre500);
  // ".." after a directory that is not there: nothing is reached.
  seed("statistic-path-parent-of-nothing", 0, files, {"-G1", "-N", "-SNOWHERE\\.."}, fewPre500);

  // Index entries past the end, negative, misaligned; partial records.
  Pieces damaged = pre500;
  damaged[0] += Le32(0) + Le32(-1) + Le32(0) + Le32(0x7FFFFFFF) + Le32(0) + Le32(5) + "xyz";
  damaged[1].resize(damaged[1].size() - 20);
  damaged[2] += "PART";
  damaged[4].resize(damaged[4].size() - 100);
  seed("damaged", 0, files, {"-G1", "-D60", "-N"}, damaged);
}

void WriteRecordSeeds(const fs::path& corpus, const Pieces& pre500, const Pieces& v500) {
  const fs::path dir = corpus / "fuzz_records";
  for (const auto& [generation, pieces] : {std::pair{"pre500", &pre500}, std::pair{"v500", &v500}}) {
    for (std::size_t i = 0; i < kAllfixFiles.size(); ++i) {
      WriteFile(dir / (std::string(generation) + "-" + std::string(testing::AllfixFileName(kAllfixFiles[i]))),
                (*pieces)[i].substr(0, 400));
    }
  }
}

// Lookups: the questions piece (a flag byte, then questions; fuzz_lookups.cc),
// then GRPFILE.IDX, FAREAS.IDX, NODEFILE.FIX and SETUP.FIX (compact).
void WriteLookupSeeds(const fs::path& corpus, const Pieces& pre500, const Pieces& v500) {
  const fs::path dir = corpus / "fuzz_lookups";
  // The names of groups 1 and 9 and of record 2's group; areas 0 (in its
  // own group) and 3 (in group 1) of the file; the senders of node records
  // 0, 5 and 7, of AKAs 0 and 1, of 2:2401/103.1; the area PICS in group 1.
  const std::string questions = std::string("\x00\x01\x00\x00\x09\x00\x01\x02", 8) +
                                std::string("\x03\x00\x00\x03\x03\x02", 6) +
                                std::string("\x04\x00\x04\x05\x04\x07\x05\x00\x05\x01", 10) +
                                std::string("\x06\x02\x00\x61\x09\x67\x00\x01\x00", 9) +
                                std::string("\x02\x01\x00\x04PICS", 8);
  for (const auto& [name, flags, pieces] :
       {std::tuple{"pre500", '\x3E', &pre500}, std::tuple{"v500", '\x3F', &v500}}) {
    const std::string input = std::string(1, flags) + questions +
                              std::string(fuzz::kPieceSeparator) + (*pieces)[3] + std::string(fuzz::kPieceSeparator) +
                              (*pieces)[2] + std::string(fuzz::kPieceSeparator) + (*pieces)[4] +
                              std::string(fuzz::kPieceSeparator) + (*pieces)[5];
    WriteFile(dir / name, input);
  }
}

// Keys: the control piece (a flag byte, then chunk lengths; fuzz_keys.cc),
// then the bytes as a terminal sends them.
void WriteKeySeeds(const fs::path& corpus) {
  const fs::path dir = corpus / "fuzz_keys";
  const std::pair<const char*, std::string> streams[] = {
      {"xterm-cursor-and-function", "\x1b[A\x1b[1;5B\x1bOP\x1b[15~\x1b[24;3~\x1b[H\x1b[F"},
      {"linux-console", "\x1b[[A\x1b[[E\x1b[25~\x1b[34~\x1b[2~"},
      {"rxvt-and-keypad", "\x1b[a\x1bOb\x1b[3$\x1b[5^\x1bOj\x1bOM\x1bOX"},
      {"alt-and-esc", "\x1bx\x1b\x1b\x1b" "1\x1b\x7f\x1b\r\x1b "},
      {"utf8-text", "Gr\xc3\xbc\xc3\x9f\x65 \xe2\x94\x80\xe2\x95\x90\xf0\x9f\x98\x80\xc3"},
      {"latin1-text", "M\xfcller \xe9t\xe9\x1b"},
  };
  for (const auto& [name, stream] : streams) {
    const char flags = std::string(name) == "latin1-text" ? '\x00' : '\x01';
    // Chunks of 3, 1 and 5 bytes, a time-out after the second.
    WriteFile(dir / name, std::string{flags, '\x03', '\x41', '\x05'} + std::string(fuzz::kPieceSeparator) + stream);
  }
}

// The renderer: the control piece (fuzz_render.cc), the console's 4000
// bytes, then changes for the second frame.
void WriteRenderSeeds(const fs::path& corpus, const fs::path& samplePre500) {
  const fs::path dir = corpus / "fuzz_render";
  const fs::path scratch = fs::temp_directory_path() / "welkor-make-seeds";
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  testing::ToolkitOnMachine machine;
  ProcessInput input;
  input.arguments = {"-G1", "-D30", "-A" + samplePre500.string(), "-S" + scratch.string()};
  input.currentDirectory = scratch.string();
  input.today = [] { return CalendarDate{1997, 3, 5}; };
  Diagnostics diagnostics;
  RunProgram(machine.toolkit, {}, input, diagnostics);
  fs::remove_all(scratch);
  const std::string screen(machine.console.buffer.begin(), machine.console.buffer.end());
  const std::string changes = std::string("\x00\x02\xdb\x1e\x40\x06\x07\x8c", 8);
  const std::pair<const char*, std::string> controls[] = {
      {"run-colour16-utf8", std::string("\x04\x50\x19\x05\x15\x00\x4f\x18", 8)},
      {"run-mono-small", std::string("\x06\x28\x0a\x50\x19\x00\x27\x09", 8)},
  };
  for (const auto& [name, control] : controls) {
    WriteFile(dir / name, control + std::string(fuzz::kPieceSeparator) + screen +
                              std::string(fuzz::kPieceSeparator) + changes);
  }
  // Terminal types from the terminfo database (fuzz_render.cc), over the
  // first rows of the screen only.
  const std::pair<const char*, std::string> terminals[] = {
      {"xterm-colour8-ascii", std::string("\x11\x50\x19\x05\x02\x00\x00\x01", 8)},
      {"linux-colour16-utf8", std::string("\x24\x50\x19\x05\x02\x20\x10\x03", 8)},
      {"vt52-mono-small", std::string("\x66\x50\x18\x05\x02\x00\x00\x01", 8)},
  };
  for (const auto& [name, control] : terminals) {
    WriteFile(dir / name, control + std::string(fuzz::kPieceSeparator) + screen.substr(0, 480) +
                              std::string(fuzz::kPieceSeparator) + changes);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: make_seeds SAMPLE_PRE500 SAMPLE_V500 CORPUS\n");
    return 2;
  }
  const fs::path corpus = argv[3];
  const Pieces pre500 = SamplePieces(argv[1], FormatGeneration::Pre500);
  const Pieces v500 = SamplePieces(argv[2], FormatGeneration::V500);
  WriteRunSeeds(corpus, pre500, v500);
  WriteRecordSeeds(corpus, pre500, v500);
  WriteLookupSeeds(corpus, pre500, v500);
  WriteKeySeeds(corpus);
  WriteRenderSeeds(corpus, argv[1]);
  return 0;
}
