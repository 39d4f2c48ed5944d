#pragma once
// The POSIX signals that end a process by default, in one place: the
// terminal session takes them over to leave the terminal as found, and the
// process holds them back while a temporary file is made.

#include <signal.h>

#include <array>

namespace welkor {

// Signals after which the process ends: the terminal is restored (or the
// screen written as text), unfinished reports are removed, then the signal
// takes its default course.
inline constexpr std::array<int, 4> kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// The other signals whose default ends the process (besides the real-time
// ones, SIGRTMIN to SIGRTMAX).
inline constexpr std::array<int, 10> kOtherEndingSignals = {SIGUSR1, SIGUSR2, SIGPIPE,   SIGALRM, SIGXCPU,
                                                            SIGVTALRM, SIGPROF, SIGPOLL, SIGPWR,  SIGSTKFLT};
// The program's own faults (a crash): never held back.
inline constexpr std::array<int, 7> kFaultSignals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

}  // namespace welkor
