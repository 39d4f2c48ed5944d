#pragma once
// The run's options as the command line and the environment give them, and
// what the process hands to the run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "files/file_system.h"
#include "process/process.h"
#include "textutil/counted_string.h"

namespace welkor {

// The command line's arguments beyond these many end the program unrun.
inline constexpr std::size_t kMaxArguments = 5;

// One argument as the run reads it.
struct OptionArgument {
  CountedString text;   // cut to 255 characters and upper-cased
  CountedString key;    // its first two characters without leading blanks
  CountedString value;  // the characters from the third on without leading blanks
  CountedString typedValue;  // the value in the letter case it was typed in
};
OptionArgument ReadOptionArgument(std::string_view argument);

// The values of the path arguments (-A, -S) as typed, in their order: the
// run finds their directories in the typed spelling first.
std::vector<CountedString> TypedPathValues(const std::vector<std::string>& arguments);

using Environment = std::vector<std::pair<std::string, std::string>>;

// The environment variable that names the Allfix directory: the one named
// "AF", else, when `anyCase`, the first whose name is AF in any letter case.
// Nothing when there is none.
const Environment::value_type* FindAllfixVariable(const Environment& environment, bool anyCase);

struct RunOptions {
  int16_t group = 0;
  int16_t days = 0;
  CountedString allfixPath;     // ends with "\" once set up
  CountedString statisticPath;  // ends with "\" once set up
  bool nodeReport = false;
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

}  // namespace welkor
