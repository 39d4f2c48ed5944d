/*
 * Tells the user, as lines in Diagnostics, where the command line will not do what it seems to
 * say, without changing how it is read. Each typed string becomes an Argument with its key, value
 * and number; one walk reports arguments that are cut or match no option, then NoteNumber looks at
 * the group and the days. Labels quote the argument as typed, while matching uses the text as
 * read. A separate function explains a missing Allfix directory and expects to be asked only then.
 */
#include "run/argument_check.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "run/program_info.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// One argument as the run reads it, with its number and as typed.
struct Argument : OptionArgument {
  std::size_t number;  // from 1
  std::string typed;

  explicit Argument(std::size_t n, const std::string& argument)
      : OptionArgument(ReadOptionArgument(argument)), number(n), typed(argument) {}
  std::string Label() const { return "argument " + std::to_string(number) + " " + Quoted(typed); }
};

// Keys must come in as a dash and one capital letter: -g5 and -nodes match only because the keys
// read from them are -G and -N.
bool IsOption(std::string_view key) {
  return key == "-G" || key == "-D" || key == "-A" || key == "-S" || key == "-N";
}
bool TakesValue(std::string_view key) { return IsOption(key) && key != "-N"; }

// Why an argument that matches no option might have been meant otherwise.
std::string HintFor(const std::vector<Argument>& arguments, std::size_t i) {
  // The first check that matches wins, so an argument gets at most one hint. For "-G" "1" the
  // previous key takes a value and has none, and the two are joined into -G1.
  const Argument& argument = arguments[i];
  if (i > 0) {
    const Argument& previous = arguments[i - 1];
    if (TakesValue(previous.key) && previous.value.empty()) {
      return "; values follow their letter without a blank: " + previous.typed + argument.typed;
    }
  }
  // The length check guards the letter after the slash. That letter is tested in the text as read,
  // but the hint repeats the typed one, so "/g5" suggests -g5.
  if (argument.text.size() >= 2 && argument.text[0] == '/' && IsOption("-" + argument.text.substr(1, 1))) {
    return "; options begin with \"-\": -" + argument.typed.substr(1);
  }
  if (InfoRequestOf(argument.typed)) return "; " + argument.typed + " works only as the only argument";
  return "";
}

// The number of the last `key` argument: missing, not a number, or beyond
// the 16 bits it is kept in.
void NoteNumber(Diagnostics& diagnostics, const std::vector<Argument>& arguments, std::string_view key,
                std::string_view name, std::string_view placeholder) {
  // Searching backwards finds the last argument with this key, the one that counts: after -G5
  // -Gnine the group is 0, not 5.
  const auto last = std::find_if(arguments.rbegin(), arguments.rend(),
                                 [&](const Argument& a) { return a.key == key; });
  const auto taken = [&](int16_t value) {
    std::string text = std::string(name) + " " + std::to_string(value) + " is taken";
    if (key == "-D" && value == 0) text += " (only today's files)";
    if (key == "-D" && value < 0) text += " (only records dated in the future pass)";
    return text;
  };
  if (last == arguments.rend()) {
    Note(diagnostics, "no " + std::string(key) + std::string(placeholder) + " given: " + taken(0));
    return;
  }
  const auto length = static_cast<int16_t>(last->text.size());
  // Removing blanks from a copy tells a value of blanks alone, which has no number, from one like
  // "abc", which is not a number.
  CountedString digits = last->value;
  RemoveBlanks(digits);
  // Position 3 counts from 1: it is the first character after the dash and letter, the same place
  // as substr(2) below.
  const std::optional<int32_t> number = ParamNumberIfAny(last->text, 3, length);
  if (digits.empty()) {
    Note(diagnostics, last->Label() + " has no number: " + taken(0));
  } else if (!number) {
    Note(diagnostics, last->Label() + ": " + Quoted(last->typed.substr(2)) + " is not a number: " + taken(0));
  } else if (*number != static_cast<int16_t>(*number)) {
    // The low 16 bits are what is kept: 70000 - 65536 gives group 4464, and 40000 - 65536 gives
    // days -25536.
    Note(diagnostics, last->Label() + ": " + std::to_string(*number) + " does not fit in 16 bits: " +
                          taken(static_cast<int16_t>(*number)));
  } else if (key == "-D" && *number < 0) {
    Note(diagnostics, last->typed + ": days before today cannot be negative: only records dated in the future pass");
  }
}

}  // namespace

void NoteArgumentProblems(Diagnostics& diagnostics, const std::vector<std::string>& typed) {
  std::vector<Argument> arguments;
  for (std::size_t i = 0; i < typed.size(); ++i) arguments.emplace_back(i + 1, typed[i]);
  const bool tooMany = arguments.size() > kMaxArguments;
  if (tooMany) {
    Note(diagnostics, std::to_string(arguments.size()) + " arguments given, at most " +
                          std::to_string(kMaxArguments) + " are allowed: nothing was run");
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const Argument& argument = arguments[i];
    if (tooMany) {
      // Nothing was read: only what may explain the surplus.
      if (!IsOption(argument.key)) {
        Note(diagnostics, argument.Label() + " matches no option (-G -D -A -S -N)" + HintFor(arguments, i));
      }
      continue;
    }
    if (argument.typed.size() > kTextCapacity) {
      std::string line = argument.Label() + " has " + std::to_string(argument.typed.size()) +
                         " characters and is cut to " + std::to_string(kTextCapacity) + ", as on DOS";
      if (argument.key == "-A" || argument.key == "-S") line += ": the cut path may name another directory";
      Note(diagnostics, line);
    }
    if (!IsOption(argument.key)) {
      Note(diagnostics, argument.Label() + " matches no option (-G -D -A -S -N) and is ignored" +
                            HintFor(arguments, i));
    }
  }
  if (tooMany) return;  // no argument was read
  NoteNumber(diagnostics, arguments, "-G", "group", "<group>");
  NoteNumber(diagnostics, arguments, "-D", "days", "<days>");
}

std::string NoAllfixDirectoryReason(const BuildConfig& build, const ProcessInput& input) {
  // Counting down from the size keeps i equal to the argument's number and stops at 0 without
  // wrapping. The last -A decides even when AF is set, so the environment is not looked at once
  // one is found.
  for (std::size_t i = input.arguments.size(); i > 0; --i) {
    const Argument argument(i, input.arguments[i - 1]);
    if (argument.key == "-A") return argument.Label() + " names no directory";
  }
  // A variable that was taken is empty; one that was not has AF in another
  // letter case than the program reads.
  if (const auto* taken = FindAllfixVariable(input.environment, build.variant.findsAfInAnyCase)) {
    return taken->first + " is empty and no -A<Allfix path> is given";
  }
  std::optional<std::string> otherCase;
  // Can find something only when the program reads AF in capitals alone; otherwise the lookup
  // above was the same one and has already returned.
  if (const auto* other = FindAllfixVariable(input.environment, true)) otherCase = other->first;
  std::string reason = "no -A<Allfix path> is given and AF is not set";
  if (otherCase) {
    reason += " (" + std::string(ProgramName(build)) + " reads only the name AF in capitals, not " +
              Quoted(*otherCase) + ")";
  }
  return reason;
}

}  // namespace welkor
