/*
 * Answers what the program asks of its host with POSIX and Linux calls. The functions stand by
 * themselves, except that RandomTag falls back on WallClockNs when the system gives no random
 * bytes. Failed lookups give a plain value, such as an empty name or "/", not an error.
 */
#include "process/process.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/random.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

extern char** environ;

namespace welkor {

std::vector<std::string> HostArguments(int argc, char** argv) {
  // With argc 0 the range from argv + 1 to argv + argc would run backwards.
  if (argc < 1) return {};
  return std::vector<std::string>(argv + 1, argv + argc);
}

CalendarDate HostToday() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // A time that cannot be converted gives CalendarDate's defaults, 1980-01-01.
  if (localtime_r(&now, &local) == nullptr) return {};
  return {static_cast<uint16_t>(local.tm_year + 1900), static_cast<uint16_t>(local.tm_mon + 1),
          static_cast<uint16_t>(local.tm_mday)};
}

std::string HostCurrentDirectory() {
  std::string path(4096, '\0');
  while (getcwd(path.data(), path.size()) == nullptr) {
    // Only a buffer that is too small (ERANGE) is tried again; 4096 doubles up to 2 MiB, the last
    // size tried.
    if (errno != ERANGE || path.size() > (1u << 20)) return "/";
    path.resize(path.size() * 2);
  }
  path.resize(path.find('\0'));
  return path;
}

std::vector<std::pair<std::string, std::string>> HostEnvironment() {
  std::vector<std::pair<std::string, std::string>> result;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string text(*entry);
    const auto equals = text.find('=');
    if (equals == std::string::npos) continue;
    // The first '=' splits: A=b=c gives A and b=c.
    result.emplace_back(text.substr(0, equals), text.substr(equals + 1));
  }
  return result;
}

int ProcessId() { return static_cast<int>(getpid()); }

std::string HostUserName(uint32_t uid) {
  struct passwd entry {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // The entry's strings lie in `buffer`, so the name is copied out on return; an entry too big for
  // it also gives "".
  if (getpwuid_r(static_cast<uid_t>(uid), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return "";
  }
  return found->pw_name != nullptr ? found->pw_name : "";
}

std::string HostGroupName(uint32_t gid) {
  struct group entry {};
  struct group* found = nullptr;
  std::vector<char> buffer(16384);
  if (getgrgid_r(static_cast<gid_t>(gid), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
    return "";
  }
  return found->gr_name != nullptr ? found->gr_name : "";
}

uint64_t RandomTag() {
  uint64_t tag = 0;
  // GRND_NONBLOCK makes the call fail instead of waiting when the kernel's pool is not ready yet.
  if (getrandom(&tag, sizeof tag, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof tag)) return tag;
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    const ssize_t got = read(fd, &tag, sizeof tag);
    close(fd);
    if (got == static_cast<ssize_t>(sizeof tag)) return tag;
  }
  // No random source (early at boot, a bare container): the clock, the
  // process and a counter, mixed so that neighbours differ in every bit.
  static uint64_t counter = 0;
  // The counter keeps two calls within one clock reading apart.
  uint64_t mixed = static_cast<uint64_t>(WallClockNs()) ^ (static_cast<uint64_t>(getpid()) << 32) ^ ++counter;
  mixed = (mixed ^ (mixed >> 30)) * 0xBF58476D1CE4E5B9ull;
  mixed = (mixed ^ (mixed >> 27)) * 0x94D049BB133111EBull;
  return mixed ^ (mixed >> 31);
}

int64_t WallClockNs() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void SleepMilliseconds(int milliseconds) {
  if (milliseconds <= 0) return;
  timespec left{milliseconds / 1000, static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep puts the unslept time back in `left`, so an interrupted wait goes on with the rest;
  // 1500 starts as 1 s and 500000000 ns.
  while (nanosleep(&left, &left) < 0 && errno == EINTR) {
  }
}

}  // namespace welkor
