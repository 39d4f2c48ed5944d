#pragma once
// Writing to the standard streams (or any descriptor the process holds).

#include <string_view>

namespace welkor {

// Writes every byte, resuming after interruptions and waiting out a
// non-blocking descriptor. False when the descriptor fails. May be called
// from a signal handler.
bool WriteAll(int fd, std::string_view bytes);

// From now on a reader that has gone (a closed pipe) makes writes fail
// instead of ending the process.
void IgnoreBrokenPipes();

}  // namespace welkor
