#include "run/program_info.h"

#include <gtest/gtest.h>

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
  const std::vector<std::vector<std::string>> runs = {
      {}, {"--help", "-G1"}, {"-G1", "--version"}, {"-help"}, {"--help "}, {"-hx"}, {"/h"}, {"-v"}, {"-?5"}};
  for (const auto& arguments : runs) {
    EXPECT_EQ(InfoText(build, arguments), std::nullopt) << (arguments.empty() ? "" : arguments[0]);
  }
}

TEST(ProgramInfo, EachProgramNamesItselfItsTagAndItsAllfix) {
  const std::string v(kWelkorVersion);
  const std::string versions[] = {
      "welkor " + v + " (DOS, Allfix before 5.00)\n",
      "welkor5 " + v + " (DOS, Allfix 5.00 and later)\n",
      "welkor2 " + v + " (OS/2, Allfix before 5.00)\n",
      "welkor52 " + v + " (OS/2, Allfix 5.00 and later)\n",
  };
  const char* others[] = {"use welkor5.", "use welkor.", "use welkor52.", "use welkor2."};
  for (std::size_t i = 0; i < std::size(kBuilds); ++i) {
    EXPECT_EQ(VersionText(kBuilds[i]), versions[i]);
    const std::string help = HelpText(kBuilds[i]);
    const std::string name(ProgramName(kBuilds[i]));
    EXPECT_EQ(help.rfind("Usage: " + name + " -G<group> -D<days> ", 0), 0u) << help;
    EXPECT_NE(help.find("reads the files of " + std::string(AllfixVersionsText(kBuilds[i].generation))),
              std::string::npos) << help;
    EXPECT_NE(help.find(others[i]), std::string::npos) << help;
    EXPECT_NE(help.find("man welkor"), std::string::npos);
    for (std::size_t at = 0, end; at < help.size(); at = end + 1) {
      end = help.find('\n', at);
      EXPECT_LE(end - at, 79u) << help.substr(at, end - at);
    }
  }
}

}  // namespace
}  // namespace welkor
