#include "process/streams.h"

#include <io.h>
#include <windows.h>

#include <algorithm>

namespace welkor {

bool WriteAll(int fd, std::string_view bytes) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE) return false;
  while (!bytes.empty()) {
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
    DWORD written = 0;
    if (!WriteFile(handle, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// A pipe whose reader has gone makes WriteFile fail: nothing ends the process.
void IgnoreBrokenPipes() {}

}  // namespace welkor
