// Writes the sample Allfix directory (allfix/testing/sample_data.h) for the
// given day, today by default. Built twice: as make_sample for the tests and
// the demo, and as welkor-sample, the Windows packages' tool for the
// guide's first run (WELKOR_SAMPLE_NAME names it).
//
//   make_sample DIRECTORY pre500|v500 [YYYY-MM-DD]
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "allfix/testing/sample_data.h"
#include "process/process.h"
#include "process/streams.h"
#include "run/version.h"
#include "textutil/strings.h"

namespace {

// Command-line entry that turns a directory, a generation word and an optional day into a sample
// directory on disk. Requests for help or the version are answered first, then the arguments are
// checked in full, and only after that is the disk touched, so a refused command line leaves
// nothing behind. Results go to descriptor 1 and complaints to descriptor 2.
constexpr const char* kName = WELKOR_SAMPLE_NAME;

std::string Usage() {
  const std::string name = kName;
  return "Usage: " + name + " DIRECTORY pre500|v500 [YYYY-MM-DD]\n" +
         "       " + name + " /? | --help | --version\n";
}

std::string Help() {
  return Usage() +
         "\n"
         "Writes a small sample Allfix directory into DIRECTORY (made when it is\n"
         "missing), dated relative to today or to the day given, to try Welkor on:\n"
         "  pre500  the files of Allfix before 5.00, for welkor and welkor2\n"
         "  v500    the files of Allfix 5.00 and later, for welkor5 and welkor52\n"
         "\n"
         "Exit code: 0 when the directory is written, 1 when it could not be\n"
         "written, 2 for a command line it does not take.\n";
}

bool Write(int fd, const std::string& text) { return welkor::WriteAll(fd, text); }

}  // namespace

int main(int argc, char** argv) {
  using namespace welkor;
  using namespace welkor::testing;
  const std::vector<std::string> arguments = HostArguments(argc, argv);
  // Only a lone argument can be an option. Any other single word falls through and is refused with
  // exit code 2, since the generation is missing.
  if (arguments.size() == 1) {
    const std::string word = UpperCopy(arguments[0]);
    if (word == "/?" || word == "-?" || word == "-H" || word == "--HELP") return Write(1, Help()) ? 0 : 1;
    if (word == "--VERSION") return Write(1, std::string(kName) + " (Welkor) " + std::string(kWelkorVersion) + "\n") ? 0 : 1;
  }
  if (arguments.empty()) {
    Write(2, Help());
    return 2;
  }
  // The comparison is exact, unlike the option words above: V500 in capitals is refused.
  const bool v500 = arguments.size() >= 2 && arguments[1] == "v500";
  const bool pre500 = arguments.size() >= 2 && arguments[1] == "pre500";
  CalendarDate today = HostToday();
  bool dateTaken = true;
  if (arguments.size() == 3) {
    unsigned y = 0, m = 0, d = 0;
    char rest = 0;
    // The trailing %c catches leftovers: 2024-05-06 converts three fields and passes, 2024-05-06x
    // converts four and 2024-05 only two, so both fail.
    dateTaken = std::sscanf(arguments[2].c_str(), "%4u-%2u-%2u%c", &y, &m, &d, &rest) == 3 && y >= 1980 &&
                m >= 1 && m <= 12 && d >= 1 && d <= 31;
    // Set even after a failed parse, which does no harm because the check below returns before the
    // day is used.
    today = {static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d)};
  }
  if ((!v500 && !pre500) || arguments.size() > 3 || !dateTaken) {
    Write(2, std::string(kName) + ": " +
                 (!dateTaken ? "the day must be written YYYY-MM-DD" : "the generation must be pre500 or v500") +
                 "\n" + Usage());
    return 2;
  }
  const FormatGeneration generation = v500 ? FormatGeneration::V500 : FormatGeneration::Pre500;
  const std::u8string bytes(arguments[0].begin(), arguments[0].end());
  const std::filesystem::path directory(bytes);  // UTF-8, also where the host's narrow strings are not
  // With an error_code the call reports failure without throwing; the exit code depends on the
  // write that follows.
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (!WriteAllfixDirectory(directory, SampleData(today, generation), SampleWriterOptions(generation))) {
    Write(2, std::string(kName) + ": the sample could not be written into " + arguments[0] + "\n");
    return 1;
  }
  Write(1, std::string(kName) + ": the " + arguments[1] + " sample is in " + arguments[0] + "\n");
  return 0;
}
