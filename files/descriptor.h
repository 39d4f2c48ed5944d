#pragma once
// A descriptor that a FileSystem gave, owned: moved, never copied, and
// released through that file system when its owner goes, as ScopedHandle
// does on Windows. Where a descriptor is wanted it stands for its number.

#include <utility>

#include "files/file_system.h"

namespace welkor {

class Descriptor {
 public:
  Descriptor() = default;
  Descriptor(FileSystem& fs, int fd) : fs_(&fs), fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept
      : fs_(std::exchange(other.fs_, nullptr)), fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    if (this != &other) {
      Close();
      fs_ = std::exchange(other.fs_, nullptr);
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { Close(); }

  bool valid() const { return fd_ >= 0; }
  int get() const { return fd_; }
  operator int() const { return fd_; }  // NOLINT: stands for the number

  // Releases it now: the outcome of the close, which releases it whatever
  // the outcome. Nothing to do for one already released.
  FileOutcome Close() {
    if (fd_ < 0) return Done{};
    const int fd = std::exchange(fd_, -1);
    return fs_->Close(fd);
  }

 private:
  FileSystem* fs_ = nullptr;
  int fd_ = -1;
};

}  // namespace welkor
