#pragma once
// A short text prepared in normal code for a signal handler to write.

#include <csignal>
#include <cstddef>
#include <string_view>

namespace welkor {

// Set() fills the spare buffer and then switches to it, so a handler that
// interrupts Set() still finds a whole text. Longer texts are cut.
class SignalSafeText {
 public:
  static constexpr std::size_t kCapacity = 96;
  void Set(std::string_view text);
  void WriteTo(int fd) const;

 private:
  char buffers_[2][kCapacity] = {};
  volatile std::sig_atomic_t lengths_[2] = {0, 0};
  volatile std::sig_atomic_t current_ = 0;
};

}  // namespace welkor
