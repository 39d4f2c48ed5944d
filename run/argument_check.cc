#include "run/argument_check.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>
#include <string_view>

#include "process/argument_quoting.h"
#include "run/program_info.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

bool TakesValue(const OptionArgument& argument) {
  return argument.option && !LettersOf(*argument.option).placeholder.empty();
}

// The words that are no option of the five but ask for something, in
// capitals without their dashes.
constexpr std::string_view kRequestWords[] = {"STRICT", "HELP", "VERSION"};

// `word` without what may stand for the dashes of a request: blanks,
// hyphens, slashes and the dashes a word processor or a web page puts in
// their place (U+2010 to U+2015, U+2212, in UTF-8).
std::string_view WithoutDashes(std::string_view word) {
  for (;;) {
    if (!word.empty() && (word[0] == '-' || word[0] == '/' || word[0] == ' ')) {
      word.remove_prefix(1);
    } else if (word.size() >= 3 && word.substr(0, 2) == "\xE2\x80" &&
               static_cast<unsigned char>(word[2]) >= 0x90 && static_cast<unsigned char>(word[2]) <= 0x95) {
      word.remove_prefix(3);
    } else if (word.substr(0, 3) == "\xE2\x88\x92") {
      word.remove_prefix(3);
    } else {
      return word;
    }
  }
}

// The edits (a letter put in, left out, changed, or two neighbours swapped)
// that turn `a` into `b`, counted up to 3.
int Edits(std::string_view a, std::string_view b) {
  if (a.size() > b.size() + 2 || b.size() > a.size() + 2) return 3;
  std::vector<std::vector<int>> d(a.size() + 1, std::vector<int>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = static_cast<int>(i);
  for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = static_cast<int>(j);
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return std::min(d[a.size()][b.size()], 3);
}

// The request (--strict, --help, --version) that `typed` was most likely
// meant to be, if any: its word in other dashes, one edit away (two for
// the longer words), or the start of it (three letters or more) after a
// dash. `read` is true for an argument that some option takes: then only
// one edit counts, and never a value that is the word itself (-Sstrict is
// a directory "strict").
std::optional<std::string> RequestMeant(const OptionArgument& argument, bool read) {
  const std::string word = UpperCopy(WithoutDashes(argument.typed));
  if (word.empty()) return std::nullopt;
  const bool dashed = word.size() < argument.typed.size();
  for (const std::string_view request : kRequestWords) {
    if (read && UpperCopy(argument.value) == request) continue;
    const int edits = Edits(word, request);
    const bool near = word == request || edits <= (read || request.size() < 6 ? 1 : 2);
    const bool start = !read && dashed && word.size() >= 3 && request.starts_with(word);
    if (near || start) {
      std::string spelled = "--";
      for (const char c : request) spelled += static_cast<char>(c - 'A' + 'a');
      return spelled;
    }
  }
  return std::nullopt;
}

// Why an argument that matches no option might have been meant otherwise.
std::string HintFor(const std::vector<OptionArgument>& arguments, std::size_t i) {
  const OptionArgument& argument = arguments[i];
  if (InfoRequestOf(argument.typed)) return "; " + argument.typed + " works only as the only argument";
  if (const std::optional<std::string> meant = RequestMeant(argument, false)) return "; did you mean " + *meant + "?";
  if (i > 0) {
    const OptionArgument& previous = arguments[i - 1];
    if (!QuotedArgumentHint(previous.typed).empty()) {
      return "; it may be the rest of argument " + std::to_string(previous.number) + ", which holds a quote";
    }
    if (TakesValue(previous) && previous.value.empty()) {
      return "; values follow their letter without a blank: " + previous.typed + argument.typed;
    }
  }
  if (argument.text.size() >= 2 && argument.text[0] == '/' && OptionOfKey("-" + argument.text.substr(1, 1))) {
    return "; options begin with \"-\": -" + argument.typed.substr(1);
  }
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

// "1, 3 and 4".
std::string NumbersText(const std::vector<const OptionArgument*>& given) {
  std::string text;
  for (std::size_t i = 0; i < given.size(); ++i) {
    if (i > 0) text += i + 1 == given.size() ? " and " : ", ";
    text += std::to_string(given[i]->number);
  }
  return text;
}

// An option given more than once: a later argument overrides what an
// earlier one set, so the earlier ones are lost.
void NoteRepeatedOptions(Diagnostics& diagnostics, const std::vector<OptionArgument>& arguments) {
  for (const OptionLetters& letters : kOptionLetters) {
    std::vector<const OptionArgument*> given;
    for (const OptionArgument& argument : arguments) {
      if (argument.option == letters.option) given.push_back(&argument);
    }
    if (given.size() < 2) continue;
    std::string text = OptionUsage(letters.option) + " is given " + std::to_string(given.size()) +
                       " times (arguments " + NumbersText(given) + "): ";
    text += letters.placeholder.empty() ? "once is enough" : "only the last counts, " + Quoted(given.back()->typed);
    NoteDoubt(diagnostics, text);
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
  const OptionArgument* lastStatisticPath = nullptr;
  for (const OptionArgument& argument : arguments) {
    if (argument.option == Option::StatisticPath) lastStatisticPath = &argument;
  }
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const OptionArgument& argument = arguments[i];
    // Whatever it was read as: a quote that Windows kept.
    if (const std::string hint = QuotedArgumentHint(argument.typed); !hint.empty()) {
      NoteDoubt(diagnostics, argument.Label() + hint);
    }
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
    if (argument.option) {
      if (const std::optional<std::string> meant = RequestMeant(argument, true)) {
        NoteDoubt(diagnostics, argument.Label() + " is read as " + std::string(LettersOf(*argument.option).letters) +
                                   " with the value " + Quoted(argument.typedValue) + "; did you mean " + *meant +
                                   "?");
      }
    } else {
      NoteDoubt(diagnostics, argument.Label() + noOption + " and is ignored" + HintFor(arguments, i));
    }
    // DOS's reading of an empty directory: "\", the root.
    if (&argument == lastStatisticPath && argument.value.empty()) {
      NoteDoubt(diagnostics, argument.Label() + " names no directory: as on DOS, the reports go into the root directory");
    }
  }
  if (tooMany) return;  // no argument was read
  NoteRepeatedOptions(diagnostics, arguments);
  NoteNumber(diagnostics, arguments, Option::Group, "group");
  NoteNumber(diagnostics, arguments, Option::Days, "days");
}

std::string NoAllfixDirectoryReason(const BuildConfig& build, const CommandLine& commandLine,
                                    const Environment& environment) {
  const std::string allfixOption = OptionUsage(Option::AllfixPath);
  for (auto argument = commandLine.arguments.rbegin(); argument != commandLine.arguments.rend(); ++argument) {
    if (argument->option != Option::AllfixPath) continue;
    std::string reason = argument->Label() + " names no directory";
    if (const auto* variable = FindAllfixVariable(environment, build.variant.findsAfInAnyCase);
        variable && !variable->second.empty()) {
      reason += ", and it overrides " + variable->first;
    }
    return reason;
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
