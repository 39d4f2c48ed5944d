#include "run/argument_check.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "process/argument_quoting.h"
#include "run/program_info.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

bool TakesValue(const OptionArgument& argument) {
  return argument.option && !LettersOf(*argument.option).placeholder.empty();
}

// Why an argument that matches no option might have been meant otherwise.
std::string HintFor(const std::vector<OptionArgument>& arguments, std::size_t i) {
  const OptionArgument& argument = arguments[i];
  if (i > 0) {
    const OptionArgument& previous = arguments[i - 1];
    if (TakesValue(previous) && previous.value.empty()) {
      return "; values follow their letter without a blank: " + previous.typed + argument.typed;
    }
  }
  if (argument.text.size() >= 2 && argument.text[0] == '/' && OptionOfKey("-" + argument.text.substr(1, 1))) {
    return "; options begin with \"-\": -" + argument.typed.substr(1);
  }
  if (InfoRequestOf(argument.typed)) return "; " + argument.typed + " works only as the only argument";
  return "";
}

// The number of the last argument of `option`: missing, not a number, or
// beyond the 16 bits it is kept in.
void NoteNumber(Diagnostics& diagnostics, const std::vector<OptionArgument>& arguments, Option option,
                std::string_view name) {
  const auto last = std::find_if(arguments.rbegin(), arguments.rend(),
                                 [&](const OptionArgument& a) { return a.option == option; });
  const auto taken = [&](int16_t value) {
    std::string text = std::string(name) + " " + std::to_string(value) + " is taken";
    if (option == Option::Days && value == 0) text += " (only today's files)";
    if (option == Option::Days && value < 0) text += " (only records dated in the future pass)";
    return text;
  };
  if (last == arguments.rend()) {
    NoteDoubt(diagnostics, "no " + OptionUsage(option) + " given: " + taken(0));
    return;
  }
  const auto length = static_cast<int16_t>(last->text.size());
  std::string digits = last->value;
  RemoveBlanks(digits);
  const std::optional<int32_t> number = ParamNumberIfAny(last->text, 3, length);
  if (digits.empty()) {
    NoteDoubt(diagnostics, last->Label() + " has no number: " + taken(0));
  } else if (!number) {
    NoteDoubt(diagnostics, last->Label() + ": " + Quoted(last->typed.substr(2)) + " is not a number: " + taken(0));
  } else if (*number != static_cast<int16_t>(*number)) {
    NoteDoubt(diagnostics, last->Label() + ": " + std::to_string(*number) + " does not fit in 16 bits: " +
                          taken(static_cast<int16_t>(*number)));
  } else if (option == Option::Days && *number < 0) {
    NoteDoubt(diagnostics, last->typed + ": days before today cannot be negative: only records dated in the future pass");
  }
}

}  // namespace

void NoteArgumentProblems(Diagnostics& diagnostics, const CommandLine& commandLine) {
  const std::vector<OptionArgument>& arguments = commandLine.arguments;
  const std::string noOption = " matches no option (" + AllOptionLetters() + ")";
  const bool tooMany = commandLine.TooMany();
  if (tooMany) {
    NoteDoubt(diagnostics, std::to_string(arguments.size()) + " arguments given, at most " +
                          std::to_string(kMaxArguments) + " are allowed: nothing was run");
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const OptionArgument& argument = arguments[i];
    if (tooMany) {
      // Nothing was read: only what may explain the surplus.
      if (!argument.option) NoteDoubt(diagnostics, argument.Label() + noOption + HintFor(arguments, i));
      continue;
    }
    const bool path = argument.option == Option::AllfixPath || argument.option == Option::StatisticPath;
    // A path is never cut: the run refuses a path argument that long.
    if (argument.typed.size() > kTextCapacity && !path) {
      NoteDoubt(diagnostics, argument.Label() + " has " + std::to_string(argument.typed.size()) +
                                 " characters and is cut to " + std::to_string(kTextCapacity) + ", as on DOS");
    }
    if (path) {
      if (const std::string hint = QuotedPathHint(argument.typed); !hint.empty()) {
        Note(diagnostics, argument.Label() + hint);
      }
    }
    if (!argument.option) {
      NoteDoubt(diagnostics, argument.Label() + noOption + " and is ignored" + HintFor(arguments, i));
    }
  }
  if (tooMany) return;  // no argument was read
  NoteNumber(diagnostics, arguments, Option::Group, "group");
  NoteNumber(diagnostics, arguments, Option::Days, "days");
}

std::string NoAllfixDirectoryReason(const BuildConfig& build, const CommandLine& commandLine,
                                    const Environment& environment) {
  const std::string allfixOption = OptionUsage(Option::AllfixPath);
  for (auto argument = commandLine.arguments.rbegin(); argument != commandLine.arguments.rend(); ++argument) {
    if (argument->option == Option::AllfixPath) return argument->Label() + " names no directory";
  }
  // A variable that was taken is empty; one that was not has AF in another
  // letter case than the program reads.
  if (const auto* taken = FindAllfixVariable(environment, build.variant.findsAfInAnyCase)) {
    return taken->first + " is empty and no " + allfixOption + " is given";
  }
  std::optional<std::string> otherCase;
  if (const auto* other = FindAllfixVariable(environment, true)) otherCase = other->first;
  std::string reason = "no " + allfixOption + " is given and AF is not set";
  if (otherCase) {
    reason += " (" + std::string(ProgramName(build)) + " reads only the name AF in capitals, not " +
              Quoted(*otherCase) + ")";
  }
  return reason;
}

}  // namespace welkor
