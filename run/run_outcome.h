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

// The colours of a refusal's message on the screen: a failure, and a
// statistics file that is not there.
inline constexpr uint8_t kFailureColour = 12;
inline constexpr uint8_t kMissingColour = 7;

class RunOutcome {
 public:
  // The run goes on.
  RunOutcome() = default;
  static RunOutcome Ok() { return {}; }

  // The run is refused: `message` on the screen in `colour`; on standard
  // error the message without its " !", then ": " and `reason`. `file` and
  // `error` (an errno value) name what failed, when a file did.
  static RunOutcome Refused(std::string message, uint8_t colour, std::string reason, std::string file = {},
                            int error = 0) {
    RunOutcome outcome;
    outcome.refused_ = true;
    outcome.message_ = std::move(message);
    outcome.colour_ = colour;
    outcome.reason_ = std::move(reason);
    outcome.file_ = std::move(file);
    outcome.error_ = error;
    return outcome;
  }

  // One of Allfix's files failed for another reason than being absent:
  // "<file> could not be read !" in colour 12, `reason` (the system's words
  // for `error`) on standard error.
  static RunOutcome FileNotRead(std::string_view file, int error, std::string reason);

  bool ok() const { return !refused_; }
  int exitCode() const { return refused_ ? kExitRefused : kExitCompleted; }
  const std::string& message() const { return message_; }
  uint8_t colour() const { return colour_; }
  const std::string& reason() const { return reason_; }
  const std::string& file() const { return file_; }
  int error() const { return error_; }

 private:
  bool refused_ = false;
  std::string message_;
  uint8_t colour_ = 0;
  std::string reason_;
  std::string file_;
  int error_ = 0;
};

}  // namespace welkor
