/*
 * Maps descriptors to directory paths under one reader-writer lock: changes take it exclusively,
 * lookups share it.
 */
#include "process/open_directories_win32.h"

#include <windows.h>

#include <map>

namespace welkor {
namespace {

// Read by the control handler's thread too.
SRWLOCK g_lock = SRWLOCK_INIT;

std::map<int, std::string>& Directories() {
  static auto* directories = new std::map<int, std::string>;  // never destroyed: used until the end
  return *directories;
}

}  // namespace

void RememberOpenDirectory(int fd, const std::string& path) {
  AcquireSRWLockExclusive(&g_lock);
  // Assignment replaces an older entry, since descriptor numbers are reused after a close.
  Directories()[fd] = path;
  ReleaseSRWLockExclusive(&g_lock);
}

void ForgetOpenDirectory(int fd) {
  AcquireSRWLockExclusive(&g_lock);
  Directories().erase(fd);
  ReleaseSRWLockExclusive(&g_lock);
}

std::optional<std::string> OpenDirectoryPath(int fd) {
  AcquireSRWLockShared(&g_lock);
  std::optional<std::string> path;
  const auto found = Directories().find(fd);
  // Copied while the lock is held, so the result outlives a later change to the table.
  if (found != Directories().end()) path = found->second;
  ReleaseSRWLockShared(&g_lock);
  return path;
}

}  // namespace welkor
