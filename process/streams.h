#pragma once
// Writing to the standard streams (or any descriptor the process holds).

#include <string_view>

namespace welkor {

// Writes every byte, resuming after interruptions and waiting out a
// non-blocking descriptor. False when the descriptor fails. May be called
// from a signal handler.
// On Windows `bytes` is text (UTF-8): a console gets it as UTF-16, so that
// every character shows; a file or a pipe in the console's code page (the
// OEM code page without a console) with CR LF line ends, as cmd writes.
bool WriteAll(int fd, std::string_view bytes);

// From now on a reader that has gone (a closed pipe) makes writes fail
// instead of ending the process.
void IgnoreBrokenPipes();

}  // namespace welkor
