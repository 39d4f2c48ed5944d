// The terminal facts the session asks for on a Windows host: a descriptor's
// console screen buffer.
#include "terminal/tty.h"

#include <io.h>
#include <windows.h>

namespace welkor {

bool TerminalSize(int fd, int* columns, int* rows) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (handle == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(handle, &info)) return false;
  *columns = info.srWindow.Right - info.srWindow.Left + 1;
  *rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  return true;
}

// A console has no process groups: whoever runs in it reads its keys.
bool InForeground(int) { return true; }

}  // namespace welkor
