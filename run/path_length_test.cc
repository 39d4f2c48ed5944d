/*
 * Runs CutPathReason over a table of command lines, AF values and current directories, and
 * compares the whole text of the reason. The lengths lie on both sides of the limit of 255, and
 * some cases show that -A or -S takes the place of a path that would be refused.
 */
#include "run/path_length.h"

#include <gtest/gtest.h>

#include <string>

namespace welkor {
namespace {

// A path that DOS's 255 characters would cut
// refuses the run; one that fits whole, with room for its "\", does not.
TEST(PathLength, APathThatWouldBeCutRefusesTheRun) {
  // Replacing the first character by "/" keeps these lengths. An argument's length includes its
  // option: "-A/" and fits.substr(2) make 3 + 252 = 255, which passes, while "-A" and all of
  // `fits` make 256, which is refused.
  const std::string fits(254, 'e'), full(255, 'e'), longer(256, 'e');
  const struct {
    const char* what;
    std::vector<std::string> arguments;
    std::string af, current;
    const char* reason;  // nullptr: the run goes on
  } cases[] = {
      {"all fit", {"-G1", "-A/" + fits.substr(2)}, "", "/" + fits.substr(1), nullptr},
      {"a current directory of 255 without its \\", {"-G1", "-A/a"}, "", "/" + full.substr(1),
       "the current directory has 255 characters: a path may have 255, the \\ that ends a directory's name among them"},
      {"a current directory of 255 ending in \\", {"-G1", "-A/a"}, "", "/" + fits.substr(1) + "\\", nullptr},
      {"a current directory of 256", {"-G1", "-A/a"}, "", "/" + longer.substr(1),
       "the current directory has 256 characters, more than the 255 a path may have"},
      {"-S replaces the current directory", {"-G1", "-A/a", "-S/s"}, "", "/" + longer.substr(1), nullptr},
      {"AF of 255 without its \\", {"-G1"}, "/" + full.substr(1), "/",
       "AF has 255 characters: a path may have 255, the \\ that ends a directory's name among them"},
      {"AF of 256", {"-G1"}, "/" + longer.substr(1), "/", "AF has 256 characters, more than the 255 a path may have"},
      {"-A replaces AF", {"-G1", "-A/a"}, "/" + longer.substr(1), "/", nullptr},
      {"-A of 256 characters", {"-G1", "-A" + fits}, "", "/",
       "the -A argument has 256 characters, more than the 255 a path may have"},
      {"-S of 256 characters", {"-G1", "-A/a", "-S" + fits}, "", "/",
       "the -S argument has 256 characters, more than the 255 a path may have"},
      {"-A of 255 characters", {"-G1", "-A" + fits.substr(1)}, "", "/", nullptr},
  };
  for (const auto& c : cases) {
    ProcessInput input;
    input.arguments = c.arguments;
    // An empty `af` leaves the variable out of the environment instead of setting it to nothing.
    if (!c.af.empty()) input.environment = {{"AF", c.af}};
    input.currentDirectory = c.current;
    const std::optional<std::string> reason = CutPathReason(ReadCommandLine(input.arguments), input, false);
    // The null check comes before the string is built, because a std::string must not be made from
    // a null pointer.
    EXPECT_EQ(reason, c.reason ? std::optional<std::string>(c.reason) : std::nullopt) << c.what;
  }
}

}  // namespace
}  // namespace welkor
