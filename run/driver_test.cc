#include "run/driver.h"

#include <gtest/gtest.h>

namespace welkor {
namespace {

const BuildConfig kDos{PlatformTag::Dos, FormatGeneration::Pre500};
const BuildConfig kOs2{PlatformTag::Os2, FormatGeneration::V500};

ProcessInput Input(std::vector<std::string> arguments,
                   std::vector<std::pair<std::string, std::string>> environment = {}) {
  ProcessInput input;
  input.arguments = std::move(arguments);
  input.environment = std::move(environment);
  input.currentDirectory = "/home/fido";
  return input;
}

TEST(Driver, ArgumentsFillTheOptions) {
  struct Case {
    std::vector<std::string> arguments;
    int16_t group, days;
    std::string allfix, statistic;
    bool nodes;
  };
  const Case cases[] = {
      {{"-g5", "-d7"}, 5, 7, "", "/home/fido", false},
      {{"-G"}, 0, 0, "", "/home/fido", false},
      {{"-Gabc"}, 0, 0, "", "/home/fido", false},
      {{"-G", "5"}, 0, 0, "", "/home/fido", false},
      {{"-G1", "-G2"}, 2, 0, "", "/home/fido", false},
      {{"-G70000"}, 4464, 0, "", "/home/fido", false},
      {{"-G65535"}, -1, 0, "", "/home/fido", false},
      {{"-G1 2", "-D$1F"}, 12, 31, "", "/home/fido", false},
      {{"-NODES"}, 0, 0, "", "/home/fido", true},
      {{"-Sc:\\stats", "-A/home/Fido/af"}, 0, 0, "/HOME/FIDO/AF", "C:\\STATS", false},
      {{"-S", "-A  x"}, 0, 0, "X", "", false},
      {{" -G5", "-X1", "G5"}, 0, 0, "", "/home/fido", false},
  };
  for (const Case& c : cases) {
    const auto options = ParseArguments(kDos, Input(c.arguments));
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->group, c.group) << c.arguments[0];
    EXPECT_EQ(options->days, c.days) << c.arguments[0];
    EXPECT_EQ(options->allfixPath, c.allfix) << c.arguments[0];
    EXPECT_EQ(options->statisticPath, c.statistic) << c.arguments[0];
    EXPECT_EQ(options->nodeReport, c.nodes) << c.arguments[0];
  }
}

TEST(Driver, FiveArgumentsAreAcceptedSixAreNot) {
  EXPECT_TRUE(ParseArguments(kDos, Input({"a", "b", "c", "d", "e"})).has_value());
  EXPECT_FALSE(ParseArguments(kDos, Input({"a", "b", "c", "d", "e", "f"})).has_value());
}

TEST(Driver, AllfixDirectoryFromTheEnvironment) {
  const std::vector<std::pair<std::string, std::string>> lower = {{"af", "/lower"}};
  const std::vector<std::pair<std::string, std::string>> both = {{"Af", "/mixed"}, {"AF", "/upper"}};
  EXPECT_EQ(ParseArguments(kDos, Input({"-G1"}, lower))->allfixPath, "");
  EXPECT_EQ(ParseArguments(kOs2, Input({"-G1"}, lower))->allfixPath, "/lower");
  EXPECT_EQ(ParseArguments(kDos, Input({"-G1"}, both))->allfixPath, "/upper");
  EXPECT_EQ(ParseArguments(kOs2, Input({"-G1"}, both))->allfixPath, "/upper");
  // The environment's value is taken as it is; -A without a value empties it.
  EXPECT_EQ(ParseArguments(kDos, Input({"-A"}, both))->allfixPath, "");
}

}  // namespace
}  // namespace welkor
