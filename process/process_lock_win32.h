#pragma once
// A lock of the whole process (a critical section: the thread that holds it
// may take it again), made at its first use and never destroyed, so that
// the console's control handler, which runs on a thread of its own, may
// still take it while the main thread ends the process. Each `Tag` type
// names one lock.

#include <windows.h>

namespace welkor {

template <typename Tag>
CRITICAL_SECTION& ProcessLock() {
  static CRITICAL_SECTION* lock = [] {
    static CRITICAL_SECTION section;
    InitializeCriticalSection(&section);
    return &section;
  }();
  return *lock;
}

// Holds ProcessLock<Tag>() for its lifetime.
template <typename Tag>
class ProcessLockHeld {
 public:
  ProcessLockHeld() { EnterCriticalSection(&ProcessLock<Tag>()); }
  ~ProcessLockHeld() { LeaveCriticalSection(&ProcessLock<Tag>()); }
  ProcessLockHeld(const ProcessLockHeld&) = delete;
  ProcessLockHeld& operator=(const ProcessLockHeld&) = delete;
};

}  // namespace welkor
