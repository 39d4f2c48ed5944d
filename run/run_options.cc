/*
 * Splits command-line arguments into key and value, and finds the AF variable. TypedPathValues
 * goes through ReadOptionArgument, so it sees the same upper-cased keys.
 */
#include "run/run_options.h"

#include "textutil/strings.h"

namespace welkor {

OptionArgument ReadOptionArgument(std::string_view argument) {
  OptionArgument read;
  read.text = UpperCopy(argument.substr(0, kTextCapacity));
  const auto length = static_cast<int16_t>(read.text.size());
  read.key = ParamText(read.text, 1, 2);
  read.value = ParamText(read.text, 3, length);
  // Cut at the same capacity as the upper-cased text: "-aC:\Af" gives the value "C:\AF" and here
  // "C:\Af".
  read.typedValue = ParamText(CountedString(argument.substr(0, kTextCapacity)), 3, length);
  return read;
}

std::vector<CountedString> TypedPathValues(const std::vector<std::string>& arguments) {
  std::vector<CountedString> values;
  for (const std::string& typed : arguments) {
    const OptionArgument argument = ReadOptionArgument(typed);
    if (argument.key == "-A" || argument.key == "-S") values.push_back(argument.typedValue);
  }
  return values;
}

const Environment::value_type* FindAllfixVariable(const Environment& environment, bool anyCase) {
  for (const auto& variable : environment) {
    if (variable.first == "AF") return &variable;
  }
  // Reached only when no name matches exactly, so "AF" wins even when "Af" comes before it.
  if (anyCase) {
    for (const auto& variable : environment) {
      if (UpperCopy(variable.first) == "AF") return &variable;
    }
  }
  return nullptr;
}

}  // namespace welkor
