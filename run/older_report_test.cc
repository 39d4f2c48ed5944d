/*
 * Checks HeaderDate on plain strings, then FindOlderReport on files held in memory, going through
 * the same NameCache that the code under test takes.
 */
#include "run/older_report.h"

#include <gtest/gtest.h>

#include <utility>

#include "files/testing/memory_file_system.h"

namespace welkor {
namespace {

TEST(OlderReport, TheDateIsTheLastOneOnTheHeadersSecondLine) {
  // Among the cases are a second line with two dates, one that ends without CR LF, dates on the
  // first and third lines only, and near misses in length or separator.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"top\r\n\xb3 Welkor V1.11 DOS  - Allfix-File-Statistics   05.03.1997 \xb3\r\nmore", "05.03.1997"},
      {"top\r\n 01.02.2003 and 04.05.2006\r\n", "04.05.2006"},
      {"top\r\n05.03.1997", "05.03.1997"},
      {"05.03.1997\r\nno date here\r\n07.08.1999", std::nullopt},
      {"top\r\n5.03.1997 05-03-1997 05.03.97\r\n", std::nullopt},
      {"no line end 05.03.1997", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [start, date] : cases) EXPECT_EQ(HeaderDate(start), date) << start;
}

TEST(OlderReport, AFileThatIsThereButHoldsNoHeaderExistsWithoutADate) {
  testing::MemoryFileSystem files;
  files.AddDirectory("/stats");
  // Stored in small letters but asked for in capitals below, so the lookup has to match names in
  // any letter case.
  files.AddFile("/stats/n0000001.txt", "top\r\n\xb3 Welkor V1.11 OS/2 - Allfix-Node-Statistics   18.12.2026 \xb3\r\n");
  files.AddFile("/stats/N0000002.TXT", "short");
  NameCache names(files);
  const OlderReport dated = FindOlderReport(names, "/STATS/N0000001.TXT");
  EXPECT_TRUE(dated.exists);
  EXPECT_EQ(dated.date, "18.12.2026");
  const OlderReport undated = FindOlderReport(names, "/STATS/N0000002.TXT");
  EXPECT_TRUE(undated.exists);
  EXPECT_EQ(undated.date, std::nullopt);
  EXPECT_FALSE(FindOlderReport(names, "/STATS/N0000003.TXT").exists);
}

}  // namespace
}  // namespace welkor
