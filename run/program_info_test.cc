#include "run/program_info.h"

#include <gtest/gtest.h>

#include "run/more_help.h"
#include "run/version.h"

namespace welkor {
namespace {

const BuildConfig kBuilds[] = {
    {ProgramTag::Dos, FormatGeneration::Pre500},
    {ProgramTag::Dos, FormatGeneration::V500},
    {ProgramTag::Os2, FormatGeneration::Pre500},
    {ProgramTag::Os2, FormatGeneration::V500},
};

TEST(ProgramInfo, OnlyASingleWordAsks) {
  const BuildConfig build = kBuilds[1];
  for (const char* help : {"--help", "--HELP", "--Help", "-h", "-H", "-?", "/?"}) {
    EXPECT_EQ(InfoText(build, {help}), HelpText(build)) << help;
  }
  for (const char* version : {"--version", "--VERSION"}) {
    EXPECT_EQ(InfoText(build, {version}), VersionText(build)) << version;
  }
  // Near misses that must let the program run: no argument, a request beside another argument in
  // either place, one dash for two, a blank or further characters after the word.
  const std::vector<std::vector<std::string>> runs = {
      {}, {"--help", "-G1"}, {"-G1", "--version"}, {"-help"}, {"--help "}, {"-hx"}, {"/h"}, {"-v"}, {"-?5"}};
  for (const auto& arguments : runs) {
    // An empty list has no first argument to print, hence the empty label.
    EXPECT_EQ(InfoText(build, arguments), std::nullopt) << (arguments.empty() ? "" : arguments[0]);
  }
}

TEST(ProgramInfo, EachProgramNamesItselfItsTagAndItsAllfix) {
  const std::string v(kWelkorVersion);
  // GNU's form: the name and the version (after the last blank) first, the
  // copyright and the licence after it.
  const std::string notice =
      "Copyright (c) 2026 the Welkor developers\n"
      "License MIT: <https://opensource.org/license/mit>.\n"
      "This is free software: you are free to change and redistribute it.\n"
      "There is NO WARRANTY, to the extent permitted by law.\n";
  const std::string versions[] = {
      "welkor (Welkor) " + v + "\nDOS program, for Allfix before 5.00\n" + notice,
      "welkor5 (Welkor) " + v + "\nDOS program, for Allfix 5.00 and later\n" + notice,
      "welkor2 (Welkor) " + v + "\nOS/2 program, for Allfix before 5.00\n" + notice,
      "welkor52 (Welkor) " + v + "\nOS/2 program, for Allfix 5.00 and later\n" + notice,
  };
  const char* others[] = {"use welkor5.", "use welkor.", "use welkor52.", "use welkor2."};
  for (std::size_t i = 0; i < std::size(kBuilds); ++i) {
    EXPECT_EQ(VersionText(kBuilds[i], v, ""), versions[i]);
    const std::string help = HelpText(kBuilds[i]);
    const std::string name(ProgramName(kBuilds[i]));
    EXPECT_EQ(help.rfind("Usage: " + name + " -G<group> -D<days> ", 0), 0u) << help;
    EXPECT_NE(help.find("reads the files of " + std::string(AllfixVersionsText(kBuilds[i].generation))),
              std::string::npos) << help;
    EXPECT_NE(help.find(others[i]), std::string::npos) << help;
    EXPECT_TRUE(help.ends_with(MoreHelpLine())) << help;
    for (std::size_t at = 0, end; at < help.size(); at = end + 1) {
      end = help.find('\n', at);
      EXPECT_LE(end - at, 79u) << help.substr(at, end - at);
    }
  }
}

// A release says its version alone; a build between releases says so in
// its version (after the release's, as Debian sorts them) and in a line of
// its own that names the commit.
TEST(ProgramInfo, ABuildBetweenReleasesSaysWhichCommitItIs) {
  const BuildConfig build{ProgramTag::Dos, FormatGeneration::V500};
  EXPECT_EQ(VersionText(build, "1.12.0", "").substr(0, 49),
            "welkor5 (Welkor) 1.12.0\nDOS program, for Allfix 5");
  EXPECT_EQ(VersionText(build, "1.12.0+git3.1a2b3c4", "3 commits after 1.12.0, commit 1a2b3c4").substr(0, 127),
            "welkor5 (Welkor) 1.12.0+git3.1a2b3c4\n"
            "A build between releases: 3 commits after 1.12.0, commit 1a2b3c4\n"
            "DOS program, for Allfix 5");
  // This build: its version begins with the project's, and says more only
  // when it is no release.
  EXPECT_TRUE(kWelkorVersion.starts_with(kWelkorRelease)) << kWelkorVersion;
  EXPECT_EQ(kWelkorVersion == kWelkorRelease, kWelkorVersionNote.empty()) << kWelkorVersion;
  EXPECT_EQ(VersionText(build), VersionText(build, kWelkorVersion, kWelkorVersionNote));
}

}  // namespace
}  // namespace welkor
