#include "run/path_length.h"

#include "textutil/strings.h"
#include "textutil/text_capacity.h"

namespace welkor {
namespace {

// Whether `path`, kept in kTextCapacity characters and ended by "\", stays
// whole.
bool FitsWhole(std::string_view path) {
  if (path.size() > kTextCapacity) return false;
  return path.size() < kTextCapacity || path.back() == '\\';
}

std::string TooLong(const std::string& what, std::size_t length) {
  return what + " has " + std::to_string(length) + WholeText(" characters, more than the ") + std::to_string(kTextCapacity) +
         " a path may have";
}

// A directory of `path` that `FitsWhole` refuses: too long, or as long as a
// path may be, with no room left for the "\" that ends it.
std::string TooLongDirectory(const std::string& what, std::string_view path) {
  if (path.size() != kTextCapacity) return TooLong(what, path.size());
  return what + " has " + std::to_string(path.size()) + " characters: a path may have " +
         std::to_string(kTextCapacity) + ", the \\ that ends a directory's name among them";
}

}  // namespace

std::optional<std::string> CutPathReason(const CommandLine& commandLine, const ProcessInput& input, bool anyCase) {
  // The last -A and -S count, as the command line is read; an argument
  // keeps its first kTextCapacity characters, and its value (after the
  // option) then always has room for the "\".
  const std::string* allfix = nullptr;
  const std::string* statistics = nullptr;
  for (const OptionArgument& argument : commandLine.arguments) {
    if (argument.option == Option::AllfixPath) allfix = &argument.typed;
    if (argument.option == Option::StatisticPath) statistics = &argument.typed;
  }
  if (allfix != nullptr && allfix->size() > kTextCapacity) return TooLong("the -A argument", allfix->size());
  if (allfix == nullptr) {
    const auto* variable = FindAllfixVariable(input.environment, anyCase);
    if (variable != nullptr && !FitsWhole(variable->second)) return TooLongDirectory("AF", variable->second);
  }
  if (statistics != nullptr && statistics->size() > kTextCapacity) return TooLong("the -S argument", statistics->size());
  if (statistics == nullptr && !FitsWhole(input.currentDirectory)) {
    return TooLongDirectory("the current directory", input.currentDirectory);
  }
  return std::nullopt;
}

}  // namespace welkor
