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

  // Releases it now: 0 or the errno value of the close, which releases it
  // whatever the outcome. Nothing to do for one already released.
  int Close() {
    if (fd_ < 0) return 0;
    const int error = fs_->Close(fd_);
    fd_ = -1;
    return error;
  }

 private:
  FileSystem* fs_ = nullptr;
  int fd_ = -1;
};

}  // namespace welkor
