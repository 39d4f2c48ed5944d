/*
 * Checks the driver at two levels. The Driver tests turn arguments and environment into RunOptions
 * with no machine at all, while the Program tests send whole runs through an emulated machine and
 * then read its screen cells, colours, cursor and toolkit state. ProgramOnMachine gives that
 * machine a start state unlike the program's own colours, so a value that was restored or left
 * alone can be told from one that was set. No run here gets as far as a finished report: each ends
 * with exit code 99.
 */
#include "run/driver.h"

#include <gtest/gtest.h>

#include "screen/testing/fake_devices.h"
#include "tests/testing/in_process.h"

namespace welkor {
namespace {

const BuildConfig kPre500Dos{ProgramTag::Dos, FormatGeneration::Pre500};
const BuildConfig kV500Os2{ProgramTag::Os2, FormatGeneration::V500};

// The same two calls as in Run, without the notes and the path length check; an empty result is a
// refusal.
std::optional<RunOptions> ParseArguments(const BuildConfig& build, const ProcessInput& input) {
  return OptionsOf(build, ReadCommandLine(input.arguments), input);
}

// The current directory is what the statistic path falls back to when no -S is given, which is why
// the cases below expect "/home/fido".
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
    // Numbers wrap to 16 bits with a sign: 70000 - 65536 gives 4464, and 65535 gives -1.
    int16_t group, days;
    // Typed paths are expected in capitals, the fallback directory in its own spelling.
    std::string allfix, statistic;
    bool nodes;
  };
  // Among the rules covered: the later of two equal options wins, blanks inside a value are
  // dropped ("1 2" is 12), "$" starts a hexadecimal number ($1F is 31), and a value in an argument
  // of its own is not taken. A bare -S empties the path instead of leaving the fallback. A leading
  // blank, an unknown letter or a missing dash makes the argument match nothing.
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
    const auto options = ParseArguments(kPre500Dos, Input(c.arguments));
    // ASSERT leaves the whole test here, before an empty optional could be read; the rows after it
    // are then not tried.
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->group, c.group) << c.arguments[0];
    EXPECT_EQ(options->days, c.days) << c.arguments[0];
    EXPECT_EQ(options->allfixPath, c.allfix) << c.arguments[0];
    EXPECT_EQ(options->statisticPath, c.statistic) << c.arguments[0];
    EXPECT_EQ(options->nodeReport, c.nodes) << c.arguments[0];
  }
}

TEST(Driver, PathsKeepTheirTypedSpellingInTheirOrder) {
  const auto options = ParseArguments(kPre500Dos, Input({"-Sc:\\Stats", "-G1", "-A/home/Fido", "-a  x"}));
  ASSERT_TRUE(options.has_value());
  // The order is that of typing, not of the options, and both -A values stay although just one can
  // become the Allfix path. The blanks before "x" are gone.
  EXPECT_EQ(options->typedPaths, (std::vector<std::string>{"c:\\Stats", "/home/Fido", "x"}));
}

TEST(Driver, FiveArgumentsAreAcceptedSixAreNot) {
  // None of these matches an option, so the limit counts arguments as typed, not the ones
  // understood.
  EXPECT_TRUE(ParseArguments(kPre500Dos, Input({"a", "b", "c", "d", "e"})).has_value());
  EXPECT_FALSE(ParseArguments(kPre500Dos, Input({"a", "b", "c", "d", "e", "f"})).has_value());
}

TEST(Driver, AllfixDirectoryFromTheEnvironment) {
  const std::vector<std::pair<std::string, std::string>> lower = {{"af", "/lower"}};
  const std::vector<std::pair<std::string, std::string>> both = {{"Af", "/mixed"}, {"AF", "/upper"}};
  // The DOS build wants the name AF in capitals, the OS/2 build takes any case. With both
  // spellings present each build gives the value of AF, though Af stands first in the list.
  EXPECT_EQ(ParseArguments(kPre500Dos, Input({"-G1"}, lower))->allfixPath, "");
  EXPECT_EQ(ParseArguments(kV500Os2, Input({"-G1"}, lower))->allfixPath, "/lower");
  EXPECT_EQ(ParseArguments(kPre500Dos, Input({"-G1"}, both))->allfixPath, "/upper");
  EXPECT_EQ(ParseArguments(kV500Os2, Input({"-G1"}, both))->allfixPath, "/upper");
  // The environment's value is taken as it is; -A without a value empties it.
  EXPECT_EQ(ParseArguments(kPre500Dos, Input({"-A"}, both))->allfixPath, "");
}

}  // namespace
}  // namespace welkor

// The whole program on an emulated machine: colours, cursor and the start-up
// screen that only a test inside the process can see.
namespace welkor {
namespace {

using testing::RowText;
using testing::ToolkitOnMachine;

// One object serves one run: screen, cursor and toolkit keep their state afterwards for the
// checks, so a second run would not begin from the start state set here.
struct ProgramOnMachine {
  explicit ProgramOnMachine(BuildConfig config) : build(config), machine(config.variant.toolkit) {
    machine.console.startAttr = 0x1E;  // yellow on blue under the cursor at start
    machine.console.textAttr = 0x1E;
    machine.console.cursorStart = 11;
    machine.console.cursorEnd = 12;
  }
  // In "/home/sysop" of the machine's files in memory.
  int Run(std::vector<std::string> arguments) {
    return testing::RunInProcess(machine, build, std::move(arguments), "/home/sysop", &machine.files);
  }
  BuildConfig build;
  ToolkitOnMachine machine;
};

TEST(Program, TitleColoursAndTheClosingState) {
  for (const BuildConfig& build : {kPre500Dos, kV500Os2}) {
    ProgramOnMachine program(build);
    // No arguments leads to the usage screen, which ends as a refusal.
    EXPECT_EQ(program.Run({}), 99);
    const Console& c = program.machine.console;
    EXPECT_EQ(CellAttr(c, 1, 1), 0x0F);                                         // title
    // The subtitle is centred on 80 columns: its 44 characters with ">=" begin at column 19, the
    // 43 with "<" at column 20.
    EXPECT_EQ(CellAttr(c, build.generation == FormatGeneration::V500 ? 19 : 20, 1), 0x0B);  // subtitle
    EXPECT_EQ(CellAttr(c, 1, 2), 0x0E);                                         // maker's notice
    EXPECT_EQ(RowText(c, 2, 5, 7), "Usage :");
    EXPECT_EQ(CellAttr(c, 2, 7), 0x07);   // program name
    // The program name starts at column 2 and takes ten characters, then one blank, so the options
    // begin at column 13.
    EXPECT_EQ(CellAttr(c, 13, 7), 0x0F);  // option letters
    EXPECT_EQ(CellAttr(c, 15, 7), 0x09);  // placeholders
    EXPECT_EQ(RowText(c, 1, 9, 5), "Done.");
    EXPECT_EQ(CellAttr(c, 1, 9), 0x0E);
    EXPECT_EQ(c.textAttr, 0x07);
    EXPECT_TRUE(CursorVisible(c));
    EXPECT_EQ(c.cursorStart, 11);  // the shape found at start comes back
    // The screen was cleared white on black (DOS) or in the colours found at
    // start without blink (OS/2).
    EXPECT_EQ(CellAttr(c, 80, 25), build.tag == ProgramTag::Dos ? 0x0F : 0x1E);
  }
}

TEST(Program, DosStartUpSavesTheStartScreenOnlyThere) {
  ProgramOnMachine dos(kPre500Dos);
  dos.Run({"-G1"});
  // The run is refused for want of an Allfix directory, so the depth shows what start-up alone
  // saved, and that it is still held at the end.
  EXPECT_EQ(dos.machine.toolkit.saves.depth, 1);
  ProgramOnMachine os2(kV500Os2);
  os2.Run({"-G1"});
  EXPECT_EQ(os2.machine.toolkit.saves.depth, 0);
}

TEST(Program, RefusalsEndWithColourSevenAndTheCursorShown) {
  // Three different ways out: too many arguments, which Run returns from directly, no Allfix
  // directory given, and one that the machine's files do not have.
  for (const auto& arguments : std::vector<std::vector<std::string>>{
           {"1", "2", "3", "4", "5", "6"}, {"-G1"}, {"-G1", "-A/nonexistent-welkor"}}) {
    ProgramOnMachine program(kPre500Dos);
    EXPECT_EQ(program.Run(arguments), 99);
    EXPECT_EQ(program.machine.console.textAttr, 0x07);
    EXPECT_TRUE(CursorVisible(program.machine.console));
  }
  ProgramOnMachine program(kPre500Dos);
  program.Run({"-G1"});
  // The title takes rows 1 and 2, so the message lands on row 4; it is 32 characters wide.
  EXPECT_EQ(RowText(program.machine.console, 1, 4, 32), "Allfix configuration not found !");
  EXPECT_EQ(CellAttr(program.machine.console, 1, 4), 0x0C);
}

}  // namespace
}  // namespace welkor

namespace welkor {
namespace {

TEST(Program, DosStartUpOpensAWritableHelpFileAndKeepsItOpen) {
  struct Case {
    const char* what;
    bool readOnly;
    bool directory;
    bool opened;
  };
  // Mode 0444 and a directory of the same name both keep the file from being opened, yet start-up
  // goes on and the run ends the same way as with a usable file.
  for (const Case& c : {Case{"present", false, false, true}, Case{"read-only", true, false, false},
                        Case{"directory", false, true, false}}) {
    ProgramOnMachine program(kPre500Dos);
    if (c.directory) {
      program.machine.files.AddDirectory("/home/sysop/SysHelp.Hlp");
    } else {
      program.machine.files.AddFile("/home/sysop/SysHelp.Hlp", "anything", c.readOnly ? 0444 : 0644);
    }
    EXPECT_EQ(program.Run({"-G1"}), 99) << c.what;
    EXPECT_EQ(program.machine.toolkit.help.helpFile != nullptr, c.opened) << c.what;
    EXPECT_EQ(program.machine.toolkit.saves.depth, 1) << c.what;
  }
}

}  // namespace
}  // namespace welkor
