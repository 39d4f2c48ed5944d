/*
 * Writes through the plain system call and retries until the bytes are gone or the descriptor
 * fails.
 */
#include "process/streams.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace welkor {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd wait{fd, POLLOUT, 0};
      // A timeout after one second is no failure: the write is simply tried again, for as long as
      // the reader takes.
      if (poll(&wait, 1, 1000) < 0 && errno != EINTR) return false;
    } else {
      return false;
    }
  }
  return true;
}

void IgnoreBrokenPipes() { signal(SIGPIPE, SIG_IGN); }

}  // namespace welkor
