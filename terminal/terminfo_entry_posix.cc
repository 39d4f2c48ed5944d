// terminfo's headers define macros with everyday names (lines, columns, ...),
// so they are included here and nowhere else.
#include "terminal/terminfo_entry.h"

#include <curses.h>
#include <term.h>

#include <cstdint>

namespace welkor {
namespace {

// tigetstr answers a null pointer for a capability the entry lacks, and
// (char*)-1 for a name that is no string capability.
std::string StringCapability(const char* name) {
  const char* value = tigetstr(name);
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
  return value;
}

}  // namespace

std::optional<TerminfoEntry> ReadTerminfo(const std::string& term) {
  if (term.empty()) return std::nullopt;
  int error = 0;
  if (setupterm(term.c_str(), -1, &error) != OK) return std::nullopt;
  TerminfoEntry entry;
  const int colours = tigetnum("colors");
  entry.colours = colours >= 0 ? colours : -1;
  entry.cursorAddress = StringCapability("cup");
  entry.cursorHome = StringCapability("home");
  entry.clearScreen = StringCapability("clear");
  entry.exitAttributes = StringCapability("sgr0");
  entry.bold = StringCapability("bold");
  entry.blink = StringCapability("blink");
  entry.reverse = StringCapability("rev");
  entry.hideCursor = StringCapability("civis");
  entry.showCursor = StringCapability("cnorm");
  entry.setForeground = StringCapability("setaf");
  entry.setBackground = StringCapability("setab");
  entry.setForegroundPc = StringCapability("setf");
  entry.setBackgroundPc = StringCapability("setb");
  del_curterm(cur_term);
  return entry;
}

std::string FormatTerminfo(const std::string& capability, int first, int second) {
  if (capability.empty()) return {};
  // An entry may ask for up to nine parameters; each gets a value.
  const char* formatted = tiparm(capability.c_str(), first, second, 0, 0, 0, 0, 0, 0, 0);
  return formatted != nullptr ? std::string(formatted) : std::string();
}

}  // namespace welkor
