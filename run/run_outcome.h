#pragma once
// How the run, or one of its phases, ended: it went on, or it was refused
// with what the screen and standard error are to say. A phase gives its
// outcome to the driver, which shows it once (run_end.h); nothing shows a
// refusal where it is found.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace welkor {

// The program's exit codes.
inline constexpr int kExitCompleted = 0;  // a run that published its reports; --help and --version
inline constexpr int kExitRefused = 99;   // every refusal: nothing was published

// What kind of refusal a run met: a failure, or a statistics file that is
// not there. The screen shows each in its own colour (run_end.h).
enum class RefusalKind { Failure, Missing };

class RunOutcome {
 public:
  // The run goes on.
  RunOutcome() = default;
  static RunOutcome Ok() { return {}; }

  // The run is refused: `message` on the screen in the colour of `kind`;
  // on standard error the message without its " !", then ": " and
  // `reason`. `file` and `error` (an errno value) name what failed, when a
  // file did.
  static RunOutcome Refused(std::string message, RefusalKind kind, std::string reason, std::string file = {},
                            int error = 0) {
    RunOutcome outcome;
    outcome.refused_ = true;
    outcome.message_ = std::move(message);
    outcome.kind_ = kind;
    outcome.reason_ = std::move(reason);
    outcome.file_ = std::move(file);
    outcome.error_ = error;
    return outcome;
  }

  // One of Allfix's files failed for another reason than being absent:
  // "<file> could not be read !", a failure, `reason` (the system's words
  // for `error`) on standard error.
  static RunOutcome FileNotRead(std::string_view file, int error, std::string reason);

  bool ok() const { return !refused_; }
  int exitCode() const { return refused_ ? kExitRefused : kExitCompleted; }
  const std::string& message() const { return message_; }
  RefusalKind kind() const { return kind_; }
  const std::string& reason() const { return reason_; }
  const std::string& file() const { return file_; }
  int error() const { return error_; }

 private:
  bool refused_ = false;
  std::string message_;
  RefusalKind kind_ = RefusalKind::Failure;
  std::string reason_;
  std::string file_;
  int error_ = 0;
};

}  // namespace welkor
