// Writes the sample Allfix directory (allfix/testing/sample_data.h) for the
// given day, today by default.
//
//   make_sample DIRECTORY pre500|v500 [YYYY-MM-DD]
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "allfix/testing/sample_data.h"
#include "process/process.h"

// Ends with 2 for wrong arguments or an unreadable date, 1 when the directory cannot be written,
// and 0 on success.
int main(int argc, char** argv) {
  using namespace welkor;
  using namespace welkor::testing;
  if (argc < 3 || (std::strcmp(argv[2], "pre500") != 0 && std::strcmp(argv[2], "v500") != 0)) {
    std::fprintf(stderr, "usage: make_sample DIRECTORY pre500|v500 [YYYY-MM-DD]\n");
    return 2;
  }
  CalendarDate today = HostToday();
  if (argc > 3) {
    unsigned y = 0, m = 0, d = 0;
    // All three numbers must be read; "2024-05" gives two and ends the program before anything is
    // written.
    if (std::sscanf(argv[3], "%u-%u-%u", &y, &m, &d) != 3) return 2;
    today = {static_cast<uint16_t>(y), static_cast<uint16_t>(m), static_cast<uint16_t>(d)};
  }
  // The check at the top lets only two names through, so whatever is not "v500" is "pre500" here.
  const FormatGeneration generation =
      std::strcmp(argv[2], "v500") == 0 ? FormatGeneration::V500 : FormatGeneration::Pre500;
  const std::filesystem::path directory = argv[1];
  std::error_code error;
  std::filesystem::create_directories(directory, error);
  // The same generation goes to the data and to the writer options, so the two agree on the
  // format.
  if (!WriteAllfixDirectory(directory, SampleData(today, generation), SampleWriterOptions(generation))) {
    std::fprintf(stderr, "make_sample: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
