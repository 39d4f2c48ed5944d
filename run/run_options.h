#pragma once
// The run's options as the command line and the environment give them, and
// what the process hands to the run.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "files/file_system.h"
#include "files/file_system.h"
#include "process/process.h"
#include "textutil/counted_string.h"

namespace welkor {

// The command line's arguments beyond these many end the program unrun.
inline constexpr std::size_t kMaxArguments = 5;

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
  std::vector<std::pair<std::string, std::string>> environment;
  std::string currentDirectory;
  std::function<CalendarDate()> today = HostToday;
  // Where every file is read and written: the help file, Allfix's files and
  // the reports.
  FileSystem* fileSystem = &HostFileSystem();
};

}  // namespace welkor
