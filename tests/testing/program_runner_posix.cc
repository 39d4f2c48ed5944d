#include "tests/testing/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/testing/temp_dir.h"
#include "tests/testing/tree_paths.h"

namespace welkor::testing {
namespace {

// libfaketime is preloaded directly rather than through the faketime
// wrapper: the wrapper names a semaphore after its own process id and fails
// with "File exists" whenever an earlier run left one behind. Debian keeps
// the library in /usr/lib/<architecture>/faketime/, one for each
// architecture installed: the one of the architecture the tests are built
// for (WELKOR_LIBRARY_ARCHITECTURE) is taken, since another's cannot be
// preloaded, or WELKOR_FAKETIME_LIBRARY (a cross-build's, unpacked
// elsewhere). Empty when it is missing.
const std::filesystem::path& FakeTimeLibrary() {
  namespace fs = std::filesystem;
  static const fs::path library = [] {
    const char* given = std::getenv("WELKOR_FAKETIME_LIBRARY");
    if (given != nullptr && *given != '\0') return access(given, R_OK) == 0 ? fs::path(given) : fs::path();
    const std::string architecture = WELKOR_LIBRARY_ARCHITECTURE;
    std::vector<fs::path> directories;
    if (!architecture.empty()) directories.push_back(fs::path("/usr/lib") / architecture);
    directories.push_back("/usr/lib");
    for (const fs::path& directory : directories) {
      const fs::path candidate = directory / "faketime" / "libfaketime.so.1";
      if (access(candidate.c_str(), R_OK) == 0) return candidate;
    }
    return fs::path();
  }();
  return library;
}

// A cross-build's tests start the programs through scripts that run them
// under the emulator (WELKOR_PROGRAM_DIR, set by ctest there).
const char* EmulatedPrograms() {
  const char* programs = std::getenv("WELKOR_PROGRAM_DIR");
  return programs != nullptr && *programs != '\0' ? programs : nullptr;
}

}  // namespace

std::filesystem::path ProgramDirectory() {
  return EmulatedPrograms() != nullptr ? std::filesystem::path(EmulatedPrograms()) : BuildDirectory();
}

// faketime works by preloading a library, which deadlocks with the address
// sanitizer's start-up: sanitizer builds run the programs' dated tests in
// process instead (run/statistics_run_test.cc).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool FakeTimeAvailable() { return !kSanitized && !FakeTimeLibrary().empty(); }

ProgramResult RunProgramProcess(const ProgramRun& run) {
  TempDir scratch;
  const std::filesystem::path outputPath = scratch / "stdout";
  const std::filesystem::path errorsPath = scratch / "stderr";

  std::vector<std::string> argv;
  argv.push_back((ProgramDirectory() / run.program).string());
  argv.insert(argv.end(), run.arguments.begin(), run.arguments.end());

  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "TZ=UTC", "LANG=C.UTF-8", "TERM=dumb"};
  if (run.fakeDate) {
    // "@" starts the clock at noon of that day and lets it run; the
    // monotonic clock stays real so that timed waits still end.
    // The scripts that start a cross-build's programs are the host's: the
    // target's library is handed to them under a name of their own, and they
    // preload it into the program alone.
    env.push_back((EmulatedPrograms() != nullptr ? "WELKOR_TARGET_PRELOAD=" : "LD_PRELOAD=") +
                  FakeTimeLibrary().string());
    env.push_back("FAKETIME=@" + *run.fakeDate + " 12:00:00");
    env.push_back("FAKETIME_DONT_FAKE_MONOTONIC=1");
  }
  for (const auto& [name, value] : run.environment) env.push_back(name + "=" + value);

  std::vector<char*> argvPointers;
  for (auto& a : argv) argvPointers.push_back(a.data());
  argvPointers.push_back(nullptr);
  std::vector<char*> envPointers;
  for (auto& e : env) envPointers.push_back(e.data());
  envPointers.push_back(nullptr);

  const pid_t child = fork();
  if (child == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(errorsPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0 || dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0 ||
        chdir(run.currentDirectory.c_str()) != 0) {
      _exit(127);
    }
    execve(argvPointers[0], argvPointers.data(), envPointers.data());
    _exit(127);
  }
  // A program that hangs is killed after a generous minute: a failure, not
  // a test run that never ends.
  ProgramResult result;
  int status = 0;
  pid_t done = 0;
  for (int waited = 0; child > 0 && done == 0 && waited < 6000; ++waited) {
    done = waitpid(child, &status, WNOHANG);
    if (done == 0) usleep(10000);
  }
  if (child > 0 && done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    result.output = "<killed after a minute>";
    return result;
  }
  if (done == child && WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  result.output = ReadWholeFile(outputPath);
  result.errors = ReadWholeFile(errorsPath);
  // A sanitizer's report would otherwise be lost with the file.
  if (result.errors.find("Sanitizer") != std::string::npos ||
      result.errors.find("runtime error:") != std::string::npos) {
    std::fprintf(stderr, "%s: %s", run.program.c_str(), result.errors.c_str());
  }
  return result;
}

}  // namespace welkor::testing
