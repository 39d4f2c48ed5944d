#include "run/argument_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/testing/in_process.h"
#include "tests/testing/run_in_memory.h"

namespace welkor {
namespace {

// Only tag and generation are given, so the variant follows the tag. The two differ in how they
// look for AF: the DOS program takes capitals only, the OS/2 one any letter case.
const BuildConfig kDos{ProgramTag::Dos, FormatGeneration::V500};
const BuildConfig kOs2{ProgramTag::Os2, FormatGeneration::Pre500};

std::vector<std::string> Problems(const std::vector<std::string>& arguments) {
  Diagnostics diagnostics{"welkor5", {}};
  NoteArgumentProblems(diagnostics, ReadCommandLine(arguments));
  // Each says the reports may not be what was asked for: --strict refuses.
  EXPECT_EQ(static_cast<std::size_t>(diagnostics.doubts), diagnostics.lines.size());
  return diagnostics.lines;
}

TEST(ArgumentCheck, EachMistakeGetsOneLine) {
  const std::string unknown = " matches no option (-G -D -A -S -N) and is ignored";
  const std::string none = " matches no option (-G -D -A -S -N)";
  const std::string longPath = "-A/" + std::string(300, 'x');
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;
  } cases[] = {
      {{"-G5", "-D7", "-N", "-A/fido", "-S/stats"}, {}},
      // Blanks inside a number are removed; the last of an option counts.
      {{"-g5", "-d$1F", "-nodes", "-G 1", "-D+7"},
       {"welkor5: -G<group> is given 2 times (arguments 1 and 4): only the last counts, \"-G 1\"",
        "welkor5: -D<days> is given 2 times (arguments 2 and 5): only the last counts, \"-D+7\""}},
      // A directory named like a request is no near miss of it.
      {{"-G5", "-D7", "-Sstrict", "-aHelp"}, {}},
      // Values given with a blank.
      {{"-G", "1", "-D30", "-Ac:\\fido"},
       {"welkor5: argument 2 \"1\"" + unknown + "; values follow their letter without a blank: -G1",
        "welkor5: argument 1 \"-G\" has no number: group 0 is taken"}},
      {{"-G1", "-d", "30", "-a", "dir"},
       {"welkor5: argument 3 \"30\"" + unknown + "; values follow their letter without a blank: -d30",
        "welkor5: argument 5 \"dir\"" + unknown + "; values follow their letter without a blank: -adir",
        "welkor5: argument 2 \"-d\" has no number: days 0 is taken (only today's files)"}},
      // More than five: nothing is read, so only what explains it, and no
      // argument is said to be ignored or cut.
      {{"-G", "1", "-D", "30", "-A", "dir"},
       {"welkor5: 6 arguments given, at most 5 are allowed: nothing was run",
        "welkor5: argument 2 \"1\"" + none + "; values follow their letter without a blank: -G1",
        "welkor5: argument 4 \"30\"" + none + "; values follow their letter without a blank: -D30",
        "welkor5: argument 6 \"dir\"" + none + "; values follow their letter without a blank: -Adir"}},
      {{"-G1", "-D1", "-N", "-N", "-N", "-N"},
       {"welkor5: 6 arguments given, at most 5 are allowed: nothing was run"}},
      {{"-G5", "-D7", "-N", longPath, "-S/tmp", "-X"},
       {"welkor5: 6 arguments given, at most 5 are allowed: nothing was run",
        "welkor5: argument 6 \"-X\"" + none}},
      // Other look-alikes.
      {{"/g5", "-D7", "--help", "-X1", " -S/x"},
       {"welkor5: argument 1 \"/g5\"" + unknown + "; options begin with \"-\": -g5",
        "welkor5: argument 3 \"--help\"" + unknown + "; --help works only as the only argument",
        "welkor5: argument 4 \"-X1\"" + unknown,
        "welkor5: argument 5 \" -S/x\"" + unknown,
        "welkor5: no -G<group> given: group 0 is taken"}},
      // Numbers: missing, not one, beyond 16 bits; only the last -G counts.
      {{"-G5"}, {"welkor5: no -D<days> given: days 0 is taken (only today's files)"}},
      {{"-Gabc", "-D 7"}, {"welkor5: argument 1 \"-Gabc\": \"abc\" is not a number: group 0 is taken"}},
      {{"-G70000", "-D-1"},
       {"welkor5: argument 1 \"-G70000\": 70000 does not fit in 16 bits: group 4464 is taken",
        "welkor5: -D-1: days before today cannot be negative: only records dated in the future pass"}},
      // Negative days keep only records dated after today.
      {{"-G1", "-d-5"},
       {"welkor5: -d-5: days before today cannot be negative: only records dated in the future pass"}},
      {{"-G1", "-D40000"},
       {"welkor5: argument 2 \"-D40000\": 40000 does not fit in 16 bits: days -25536 is taken (only records "
        "dated in the future pass)"}},
      {{"-Gx", "-G5", "-D65536"},
       {"welkor5: -G<group> is given 2 times (arguments 1 and 2): only the last counts, \"-G5\"",
        "welkor5: argument 3 \"-D65536\": 65536 does not fit in 16 bits: days 0 is taken (only today's files)"}},
      {{"-G5", "-D7", "-Gnine"},
       {"welkor5: -G<group> is given 2 times (arguments 1 and 3): only the last counts, \"-Gnine\"",
        "welkor5: argument 3 \"-Gnine\": \"nine\" is not a number: group 0 is taken"}},
      // Cut at 255 characters; a path that long is refused by the run, not cut.
      {{"-G5", "-D7", longPath}, {}},
      {{"-G5", "-D7" + std::string(260, ' ')},
       {"welkor5: argument 2 \"-D7" + std::string(37, ' ') + "...\" has 263 characters and is cut to 255, as on DOS"}},
  };
  for (const Case& c : cases) {
    std::string label;
    for (const std::string& a : c.arguments) label += a.substr(0, 20) + " ";
    EXPECT_EQ(Problems(c.arguments), c.lines) << label;
  }
}

// Found by fuzzing: a hint repeated an argument as typed, so an escape
// sequence in it reached standard error (a terminal, often) as it was.
TEST(ArgumentCheck, ControlBytesNeverReachStandardError) {
  const std::string unknown = " matches no option (-G -D -A -S -N) and is ignored";
  // The escape byte and the DEL byte each come out as one "?", in the quoted label and also in the
  // hint, which joins the arguments as typed. Printable characters such as "[2J" stay.
  EXPECT_EQ(Problems({"-G", "5\x1b[2J", "\x7fx"}),
            (std::vector<std::string>{
                "welkor5: argument 2 \"5?[2J\"" + unknown + "; values follow their letter without a blank: -G5?[2J",
                "welkor5: argument 3 \"?x\"" + unknown,
                "welkor5: argument 1 \"-G\" has no number: group 0 is taken",
                "welkor5: no -D<days> given: days 0 is taken (only today's files)"}));
  // Every line, whatever it quotes: a path in a refusal, too.
  Diagnostics diagnostics{"welkor5", {}};
  // Calls Note directly, with text that no label has quoted: escape, bell and tab must each become
  // a "?" here too.
  Note(diagnostics, "STATFILE.IDX: /fido/\x1b]2;x\x07\t holds no file of that name");
  EXPECT_EQ(diagnostics.lines.back(), "welkor5: STATFILE.IDX: /fido/?]2;x?? holds no file of that name");
}

TEST(ArgumentCheck, WhyNoAllfixDirectory) {
  const auto reason = [](const BuildConfig& build, std::vector<std::string> arguments,
                         std::vector<std::pair<std::string, std::string>> environment) {
    return NoAllfixDirectoryReason(build, ReadCommandLine(arguments), environment);
  };
  const std::string neither = "no -A<Allfix path> is given and AF is not set";
  EXPECT_EQ(reason(kDos, {"-G1"}, {}), neither);
  EXPECT_EQ(reason(kDos, {"-A/fido", "-a"}, {}), "argument 2 \"-a\" names no directory");
  EXPECT_EQ(reason(kDos, {"-G1", "-a"}, {{"AF", "/fido"}}), "argument 2 \"-a\" names no directory, and it overrides AF");
  EXPECT_EQ(reason(kDos, {"-G1"}, {{"AF", ""}}), "AF is empty and no -A<Allfix path> is given");
  EXPECT_EQ(reason(kOs2, {"-G1"}, {{"af", ""}}), "af is empty and no -A<Allfix path> is given");
  EXPECT_EQ(reason(kDos, {"-G1"}, {{"Af", "/fido"}}),
            neither + " (welkor5 reads only the name AF in capitals, not \"Af\")");
}

// Each slip on the command line that a run passes over is a line on
// standard error, which --strict turns into a refusal; the run itself goes
// as it did. The right spellings, and a directory named like a request,
// are no slip.
TEST(ArgumentCheck, EverySlipIsNamedAndStrictRefusesIt) {
  const BuildConfig build{ProgramTag::Dos, FormatGeneration::Pre500};
  const std::string refused =
      "welkor: --strict refused the run: the notes above say the reports may not be true; none was put in place, "
      "the older ones are left as they were";
  const std::string ignored = " matches no option (-G -D -A -S -N) and is ignored";
  const std::string allfix = "-A/fido/allfix";
  const std::string stats = "-S/fido/stats";
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> lines;  // standard error without --strict
    int exitCode;                    // without --strict
    int strictExitCode;              // with --strict
    const char* reports;             // where the reports of a run without --strict are
  } cases[] = {
      {{"-G5", "-D7", allfix, stats}, {}, 0, 0, "/fido/stats"},
      // An empty -S: DOS's root directory, said; -S and a value after a blank.
      {{"-G5", "-D7", allfix, "-S"},
       {"welkor: argument 4 \"-S\" names no directory: as on DOS, the reports go into the root directory"},
       0, 99, "/"},
      {{"-G5", "-D7", allfix, "-S", "st"},
       {"welkor: argument 4 \"-S\" names no directory: as on DOS, the reports go into the root directory",
        "welkor: argument 5 \"st\"" + ignored + "; values follow their letter without a blank: -Sst"},
       0, 99, "/"},
      {{"-G5", "-D7", "-S", allfix, "-S/fido/stats"},
       {"welkor: -S<Statistic path> is given 2 times (arguments 3 and 5): only the last counts, \"-S/fido/stats\""},
       0, 99, "/fido/stats"},
      // An empty -A is no directory: the run is refused, with or without.
      {{"-G5", "-D7", allfix, stats, "-A"},
       {"welkor: -A<Allfix path> is given 2 times (arguments 3 and 5): only the last counts, \"-A\"",
        "welkor: Allfix configuration not found: argument 5 \"-A\" names no directory"},
       99, 99, nullptr},
      // Options given more than once.
      {{"-G6", "-D7", allfix, stats, "-g5"},
       {"welkor: -G<group> is given 2 times (arguments 1 and 5): only the last counts, \"-g5\""}, 0, 99,
       "/fido/stats"},
      {{"-G5", "-D7", "-N", allfix, "-n"},
       {"welkor: -N is given 2 times (arguments 3 and 5): once is enough"}, 0, 99, "/fido"},
      // Near misses of --strict, --help and --version.
      {{"-strict", "-G5", "-D7", allfix, stats},
       {"welkor: argument 1 \"-strict\" is read as -S with the value \"trict\"; did you mean --strict?",
        "welkor: -S<Statistic path> is given 2 times (arguments 1 and 5): only the last counts, \"-S/fido/stats\""},
       0, 99, "/fido/stats"},
      {{"-G5", "-D7", allfix, stats, "--stirct"},
       {"welkor: argument 5 \"--stirct\"" + ignored + "; did you mean --strict?"}, 0, 99, "/fido/stats"},
      {{"-G5", "-D7", allfix, stats, "/STRICT"},
       {"welkor: argument 5 \"/STRICT\"" + ignored + "; did you mean --strict?"}, 0, 99, "/fido/stats"},
      {{"-G5", "-D7", allfix, stats, "\xe2\x80\x94strict"},  // an em dash
       {"welkor: argument 5 \"\xe2\x80\x94strict\"" + ignored + "; did you mean --strict?"}, 0, 99, "/fido/stats"},
      {{"-G5", "-D7", allfix, stats, "-help"},
       {"welkor: argument 5 \"-help\"" + ignored + "; did you mean --help?"}, 0, 99, "/fido/stats"},
      {{"-G5", "-D7", allfix, stats, "--verison"},
       {"welkor: argument 5 \"--verison\"" + ignored + "; did you mean --version?"}, 0, 99, "/fido/stats"},
      {{"-G5", "-D7", allfix, stats, "--vers"},
       {"welkor: argument 5 \"--vers\"" + ignored + "; did you mean --version?"}, 0, 99, "/fido/stats"},
      {{"-G5", "-D7", allfix, stats, "--help"},
       {"welkor: argument 5 \"--help\"" + ignored + "; --help works only as the only argument"}, 0, 99,
       "/fido/stats"},
  };
  for (const Case& c : cases) {
    for (const bool strict : {false, true}) {
      std::string label = strict ? "--strict " : "";
      for (const std::string& a : c.arguments) label += a + " ";
      SCOPED_TRACE(label);
      testing::RunInMemory run;
      run.MakeAllfixSound();
      std::vector<std::string> arguments = c.arguments;
      if (strict) arguments.push_back("--strict");
      std::vector<std::string> errors;
      const int exitCode = testing::RunInProcess(run.machine, build, arguments, "/fido", &run.machine.files, &errors);
      std::vector<std::string> lines = c.lines;
      if (strict && c.exitCode == 0 && c.strictExitCode != 0) lines.push_back(refused);
      EXPECT_EQ(exitCode, strict ? c.strictExitCode : c.exitCode);
      EXPECT_EQ(errors, lines);
      // A report of this run, not the earlier run's that /fido/stats holds.
      const std::string where = c.reports == nullptr ? "/fido/stats" : c.reports;
      const std::optional<std::string> report =
          run.machine.files.Contents(where + (where == "/" ? "" : "/") + "F0000005.TXT");
      const bool written = report && *report != testing::RunInMemory::kFileReportBefore;
      EXPECT_EQ(written, c.reports != nullptr && exitCode == 0);
    }
  }
}

}  // namespace
}  // namespace welkor
