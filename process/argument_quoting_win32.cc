#include "process/argument_quoting.h"

namespace welkor {

std::string QuotedArgumentHint(std::string_view argument) {
  const std::size_t quote = argument.find('"');
  if (quote == std::string_view::npos || quote < 2) return "";
  const std::string typed(argument.substr(0, quote));
  const std::string howToType = "; type \"" + typed + "\" or \"" + typed + "\\\\\"";
  if (argument.find_first_not_of('"', quote) == std::string_view::npos) {
    return " ends in a quote: Windows keeps a quote that follows a backslash (\"" + typed + "\\\" gives " + typed +
           "\")" + howToType;
  }
  // The quote did not close the quoted run: what followed it, up to the
  // next quote, became part of this argument.
  return " holds a quote: Windows keeps a quote that follows a backslash and reads on to the next quote, so "
         "what followed \"" + typed + "\\\" became part of this argument" + howToType;
}

}  // namespace welkor
