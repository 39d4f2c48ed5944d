/*
 * Turns the raw argument strings into OptionArgument records, then folds those, the environment
 * and the current directory into RunOptions. ReadCommandLine comes first, since OptionsOf works
 * only from the keys and values it prepared. Upper-casing happens once, while reading, so the key
 * lookup can compare exactly; the typed spelling is kept beside it for paths and messages. Lookups
 * and usage texts share the one kOptionLetters table.
 */
#include "run/run_options.h"

#include "run/diagnostics.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// The split is by position: "-g 12" becomes the text "-G 12", the key "-G" and the value "12".
OptionArgument ReadOptionArgument(std::size_t number, const std::string& typed) {
  OptionArgument read;
  read.number = number;
  read.typed = typed;
  read.text = UpperCopy(std::string_view(typed).substr(0, kTextCapacity));
  const auto length = static_cast<int16_t>(read.text.size());
  read.key = ParamText(read.text, 1, 2);
  read.value = ParamText(read.text, 3, length);
  // Cut at the same capacity as `text`, so that both values cover the same characters.
  read.typedValue = ParamText(std::string(std::string_view(typed).substr(0, kTextCapacity)), 3, length);
  read.option = OptionOfKey(read.key);
  return read;
}

}  // namespace

const OptionLetters& LettersOf(Option option) {
  for (const OptionLetters& letters : kOptionLetters) {
    if (letters.option == option) return letters;
  }
  return kOptionLetters[0];  // not reached: every option has its letters
}

std::optional<Option> OptionOfKey(std::string_view key) {
  for (const OptionLetters& letters : kOptionLetters) {
    if (key == letters.letters) return letters.option;
  }
  return std::nullopt;
}

std::string AllOptionLetters() {
  std::string text;
  for (const OptionLetters& letters : kOptionLetters) {
    if (!text.empty()) text += ' ';
    text += letters.letters;
  }
  return text;
}

std::string OptionUsage(Option option) {
  const OptionLetters& letters = LettersOf(option);
  return std::string(letters.letters) + std::string(letters.placeholder);
}

std::string OptionArgument::Label() const { return "argument " + std::to_string(number) + " " + Quoted(typed); }

CommandLine ReadCommandLine(const std::vector<std::string>& arguments) {
  CommandLine commandLine;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    if (UpperCopy(arguments[i]) == UpperCopy(kStrictWord)) {
      commandLine.strict = true;
    } else {
      // The number counts kStrictWord too: in "--strict -G1" the second word stays argument 2, its
      // place as typed.
      commandLine.arguments.push_back(ReadOptionArgument(i + 1, arguments[i]));
    }
  }
  return commandLine;
}

// The whole environment is searched for the exact name first, so a later "AF" wins over an earlier
// "af".
const Environment::value_type* FindAllfixVariable(const Environment& environment, bool anyCase) {
  for (const auto& variable : environment) {
    if (variable.first == "AF") return &variable;
  }
  if (anyCase) {
    for (const auto& variable : environment) {
      if (UpperCopy(variable.first) == "AF") return &variable;
    }
  }
  return nullptr;
}

std::optional<RunOptions> OptionsOf(const BuildConfig& build, const CommandLine& commandLine,
                                    const ProcessInput& input) {
  RunOptions options;
  // The environment and the current directory are set before the loop, so that -A and -S can
  // replace them.
  if (const auto* variable = FindAllfixVariable(input.environment, build.variant.findsAfInAnyCase)) {
    options.allfixPath = variable->second.substr(0, kTextCapacity);
  }
  options.statisticPath = input.currentDirectory.substr(0, kTextCapacity);
  options.strict = commandLine.strict;
  if (commandLine.TooMany()) return std::nullopt;

  for (const OptionArgument& argument : commandLine.arguments) {
    // A key that matches no option changes nothing here.
    if (!argument.option) continue;
    const auto length = static_cast<int16_t>(argument.text.size());
    switch (*argument.option) {
      case Option::Group: options.group = static_cast<int16_t>(ParamNumber(argument.text, 3, length)); break;
      case Option::Days: options.days = static_cast<int16_t>(ParamNumber(argument.text, 3, length)); break;
      case Option::AllfixPath: options.allfixPath = argument.value; break;
      case Option::StatisticPath: options.statisticPath = argument.value; break;
      case Option::NodeReport: options.nodeReport = true; break;
    }
    // Appended where the path itself is replaced: "-Ax -Ay" leaves "Y" in allfixPath but both "x"
    // and "y" here.
    if (argument.option == Option::AllfixPath || argument.option == Option::StatisticPath) {
      options.typedPaths.push_back(argument.typedValue);
    }
  }
  return options;
}

}  // namespace welkor
