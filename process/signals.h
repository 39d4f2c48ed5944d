#pragma once
// The signals (or their like) that end the process from outside, as far as
// the rest of the program needs them.

#include <cstddef>

namespace welkor {

// While it lives, holds back every signal that could end the process from
// outside (one arriving now waits until it goes); the program's own faults
// stay deliverable.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld();
  ~EndingSignalsHeld();
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

  // Room for what the host keeps of the signals held before (a signal
  // mask), inside the object: holding signals allocates nothing, so that it
  // can be done anywhere, a destructor included.
  static constexpr std::size_t kSavedBytes = 256;

 private:
  alignas(8) unsigned char saved_[kSavedBytes];
};

// Whether a signal that ends the process from outside has come while held
// back (EndingSignalsHeld) and will end it once let through.
bool EndingSignalPending();

// Removes the file at host path `path` of this host's own file system.
// Safe to call from a signal handler.
void RemoveFileFromSignalHandler(const char* path);
// Removes the file `name` from the directory the host file system opened as
// `dirFd` (FileSystem::OpenDirectory); with a `heldFd` (a file of the host
// file system that the process holds open), only while `name` is still that
// file. Safe to call from a signal handler.
void RemoveFileAtFromSignalHandler(int dirFd, const char* name, int heldFd = -1);

}  // namespace welkor
