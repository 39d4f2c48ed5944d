#pragma once
// A Windows handle that closes itself: the one owner of a handle from
// CreateFileW, OpenProcess and the like, closed (CloseHandle) when it goes,
// unless it was handed on (release()).

#include <windows.h>

#include <utility>

namespace welkor {

class ScopedHandle {
 public:
  ScopedHandle() = default;
  // Takes `handle`; INVALID_HANDLE_VALUE or nullptr (the two ways the
  // system says "none") is no handle.
  explicit ScopedHandle(HANDLE handle) : handle_(handle) {}
  ~ScopedHandle() {
    if (valid()) CloseHandle(handle_);
  }
  ScopedHandle(ScopedHandle&& other) noexcept : handle_(other.release()) {}
  ScopedHandle& operator=(ScopedHandle&& other) noexcept {
    if (this != &other) {
      ScopedHandle gone(std::move(*this));
      handle_ = other.release();
    }
    return *this;
  }
  ScopedHandle(const ScopedHandle&) = delete;
  ScopedHandle& operator=(const ScopedHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE get() const { return handle_; }
  // The handle, no longer closed here.
  HANDLE release() { return std::exchange(handle_, INVALID_HANDLE_VALUE); }

 private:
  HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace welkor
