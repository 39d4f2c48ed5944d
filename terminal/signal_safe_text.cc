/*
 * Keeps two buffers so that a handler on the same thread reads the one Set() is not filling;
 * current_ selects it.
 */
#include "terminal/signal_safe_text.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "process/streams.h"

namespace welkor {

void SignalSafeText::Set(std::string_view text) {
  const int spare = 1 - current_;
  const std::size_t length = std::min(text.size(), kCapacity);
  std::memcpy(buffers_[spare], text.data(), length);
  lengths_[spare] = static_cast<std::sig_atomic_t>(length);
  std::atomic_signal_fence(std::memory_order_release);
  current_ = spare;
}

void SignalSafeText::WriteTo(int fd) const {
  const int at = current_;
  // Pairs with the release fence in Set(): length and bytes are read after the index.
  std::atomic_signal_fence(std::memory_order_acquire);
  WriteAll(fd, std::string_view(buffers_[at], static_cast<std::size_t>(lengths_[at])));
}

}  // namespace welkor
