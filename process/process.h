#pragma once
// What the process gets from this host: its arguments, environment, current
// directory, its id and the system clock (through the C library, so that
// tools such as faketime can pin it for a whole process).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace welkor {

struct CalendarDate {
  uint16_t year = 1980;
  uint16_t month = 1;
  uint16_t day = 1;
};

// The program's arguments after its name, from main()'s `argc` and `argv`
// (on Windows from the system's UTF-16 command line, in UTF-8).
std::vector<std::string> HostArguments(int argc, char** argv);

// The local date now.
CalendarDate HostToday();

// The current directory as an absolute host path ("/" when it cannot be had).
std::string HostCurrentDirectory();

// The environment as name and value pairs, in the order the process got it.
// Where the host's names ignore letter case (Windows), in capitals, as DOS's
// SET stored them.
std::vector<std::pair<std::string, std::string>> HostEnvironment();

// The process's id.
int ProcessId();

// The name of the user of number `uid` on this host ("nobody"), or "" when
// it has none (or the host numbers no users).
std::string HostUserName(uint32_t uid);
// The name of group `gid` as the host knows it, or "" when it has none.
std::string HostGroupName(uint32_t gid);

// 64 bits from the system's random source, for names no one can guess or
// take beforehand.
uint64_t RandomTag();

// The system clock: nanoseconds since 1970 (UTC).
int64_t WallClockNs();

// Waits `milliseconds`, resuming after interruptions.
void SleepMilliseconds(int milliseconds);

}  // namespace welkor
