#include "process/argument_quoting.h"

namespace welkor {

std::string QuotedPathHint(std::string_view argument) {
  if (argument.size() < 3 || argument.back() != '"') return "";
  std::string_view stem = argument.substr(0, argument.size() - 1);
  while (stem.size() > 2 && stem.back() == '"') stem.remove_suffix(1);
  const std::string typed(stem);
  return " ends in a quote: Windows keeps a quote that follows a backslash (\"" + typed +
         "\\\" gives " + typed + "\"); type \"" + typed + "\" or \"" + typed + "\\\\\"";
}

}  // namespace welkor
