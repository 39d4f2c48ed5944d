#pragma once
// The command line, read once: its arguments as the run reads them, the
// options they give with the environment and the current directory, and
// what the process hands to the run. Everything that needs the command
// line (the options, the notes about its mistakes, the typed spelling of
// the paths) takes it from the CommandLine that ReadCommandLine gives.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_system.h"
#include "process/process.h"
#include "run/build_config.h"
#include "textutil/text_capacity.h"

namespace welkor {

// The command line's arguments beyond these many end the program unrun.
inline constexpr std::size_t kMaxArguments = 5;

enum class Option { Group, Days, AllfixPath, StatisticPath, NodeReport };

// An option's letters, the placeholder of its value as the usage shows it
// (empty for an option without a value), and whether the usage shows it in
// brackets.
struct OptionLetters {
  Option option;
  std::string_view letters;      // "-G": the key an argument begins with
  std::string_view placeholder;  // "<group>"
  bool optional;
};

// The five options in the order of the usage.
inline constexpr std::array<OptionLetters, 5> kOptionLetters = {{
    {Option::Group, "-G", "<group>", false},
    {Option::Days, "-D", "<days>", false},
    {Option::AllfixPath, "-A", "<Allfix path>", true},
    {Option::StatisticPath, "-S", "<Statistic path>", true},
    {Option::NodeReport, "-N", "", true},
}};

const OptionLetters& LettersOf(Option option);

// The option whose letters are `key` exactly ("-G"), if any.
std::optional<Option> OptionOfKey(std::string_view key);

// "-G -D -A -S -N".
std::string AllOptionLetters();

// The letters and the placeholder: "-A<Allfix path>".
std::string OptionUsage(Option option);

// One argument as the run reads it.
struct OptionArgument {
  std::size_t number = 0;  // its place on the command line, from 1
  std::string typed;       // as typed, whole
  std::string text;      // cut to 255 characters and upper-cased
  std::string key;       // its first two characters without leading blanks
  std::string value;     // the characters from the third on without leading blanks
  std::string typedValue;        // the value in the letter case it was typed in
  std::optional<Option> option;    // the option `key` selects, if any

  // "argument 2 \"-G 1\"", for a message.
  std::string Label() const;
};

// The word that asks for a strict run, in any letter case, anywhere on the
// command line. It is no argument of the five: every note about the
// reports' truth then refuses the run.
inline constexpr std::string_view kStrictWord = "--strict";

// The command line as the run reads it: every argument but kStrictWord, in
// its order, and whether that word was given.
struct CommandLine {
  std::vector<OptionArgument> arguments;
  bool strict = false;

  bool Empty() const { return arguments.empty(); }
  // More than kMaxArguments: the run reads none of them.
  bool TooMany() const { return arguments.size() > kMaxArguments; }
};

// `arguments` without the program's name.
CommandLine ReadCommandLine(const std::vector<std::string>& arguments);

using Environment = std::vector<std::pair<std::string, std::string>>;

// The environment variable that names the Allfix directory: the one named
// "AF", else, when `anyCase`, the first whose name is AF in any letter case.
// Nothing when there is none.
const Environment::value_type* FindAllfixVariable(const Environment& environment, bool anyCase);

struct RunOptions {
  int16_t group = 0;
  int16_t days = 0;
  std::string allfixPath;     // ends with "\" once set up
  std::string statisticPath;  // ends with "\" once set up
  bool nodeReport = false;
  bool strict = false;  // kStrictWord was given
  // The values of -A and -S as typed, in their order: the run finds their
  // directories in the typed spelling first.
  std::vector<std::string> typedPaths;
};

// Everything the run takes from its process, so that tests can give it.
struct ProcessInput {
  std::vector<std::string> arguments;  // without the program's name
  Environment environment;
  std::string currentDirectory;
  std::function<CalendarDate()> today = HostToday;
  // Where every file is read and written: the help file, Allfix's files and
  // the reports.
  FileSystem* fileSystem = &HostFileSystem();
};

// The options that `commandLine` and the environment give, before the
// paths get their trailing "\". Each argument is compared with the option
// keys on its own; a later one overrides what an earlier one set. Nothing
// when there are more than five arguments.
std::optional<RunOptions> OptionsOf(const BuildConfig& build, const CommandLine& commandLine,
                                    const ProcessInput& input);

}  // namespace welkor
