/*
 * Turns the bytes read from a descriptor into PC key bytes, handed out one at a time. ReadKey
 * serves keys_ from next_ on and calls ReadMore when they are used up; ReadMore waits with poll
 * and passes what it reads to the decoder. After the input has ended, ReadKey no longer waits.
 */
#include "terminal/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace welkor {

TerminalKeyboard::TerminalKeyboard(int fd, bool utf8, std::chrono::milliseconds escapeWait,
                                   std::function<void()> onInterrupted)
    : fd_(fd),
      decoder_(utf8),
      escapeWaitMs_(static_cast<int>(escapeWait.count())),
      onInterrupted_(std::move(onInterrupted)),
      closed_(fd < 0) {}

uint8_t TerminalKeyboard::ReadKey() {
  while (next_ >= keys_.size()) {
    keys_.clear();
    next_ = 0;
    if (closed_ || !ReadMore()) {
      closed_ = true;
      // A sequence cut off by the end of the input still gives its keys before the endless Esc
      // begins.
      decoder_.TimeOut(keys_);
      if (keys_.empty()) return 27;
    }
  }
  return static_cast<uint8_t>(keys_[next_++]);
}

// Reads until at least one key is complete; false when the input ended.
bool TerminalKeyboard::ReadMore() {
  while (keys_.empty()) {
    pollfd wait{fd_, POLLIN, 0};
    // Only a half-received sequence limits the wait; otherwise it lasts until input or a signal
    // comes.
    const int ready = poll(&wait, 1, decoder_.Pending() ? escapeWaitMs_ : -1);
    if (ready < 0) {
      if (errno != EINTR) return false;
      if (onInterrupted_) onInterrupted_();
      continue;
    }
    if (ready == 0) {
      decoder_.TimeOut(keys_);
      continue;
    }
    // Only an invalid descriptor ends it here. After a hang-up, read still delivers what is left
    // and then reports the end.
    if ((wait.revents & POLLNVAL) != 0) return false;
    char buffer[64];
    const ssize_t count = read(fd_, buffer, sizeof buffer);
    if (count > 0) {
      decoder_.Feed(std::string_view(buffer, static_cast<std::size_t>(count)), keys_);
    } else if (count == 0 || (errno != EINTR && errno != EAGAIN)) {
      return false;
    }
  }
  return true;
}

}  // namespace welkor
