#include "process/signals.h"

#include <windows.h>

#include <atomic>
#include <string>

#include "process/ending_signals_win32.h"
#include "process/open_directories_win32.h"
#include "process/process_lock_win32.h"
#include "process/utf16_win32.h"

namespace welkor {
namespace {

// The one lock of the held sections; a section may hold it again.
struct HeldSections;

std::atomic<bool> g_endingPending{false};

}  // namespace

EndingSignalsHeld::EndingSignalsHeld() : saved_{} { EnterCriticalSection(&ProcessLock<HeldSections>()); }

EndingSignalsHeld::~EndingSignalsHeld() { LeaveCriticalSection(&ProcessLock<HeldSections>()); }

void EndFromControlHandler() {
  g_endingPending = true;
  EnterCriticalSection(&ProcessLock<HeldSections>());
}

bool EndingSignalPending() { return g_endingPending; }

void RemoveFileFromSignalHandler(const char* path) {
  // On the control handler's thread, an ordinary one: it may allocate.
  if (const std::optional<std::wstring> wide = SystemPath(path)) DeleteFileW(wide->c_str());
}

// The control handler waits for a held section (EndingSignalsHeld) to end,
// and a file that is still named is removed within one: `heldFd` has
// nothing to add here.
void RemoveFileAtFromSignalHandler(int dirFd, const char* name, int /*heldFd*/) {
  const std::optional<std::string> dir = OpenDirectoryPath(dirFd);
  if (dir && std::string_view(name).find_first_of("\\/") == std::string_view::npos) {
    RemoveFileFromSignalHandler((*dir + "\\" + name).c_str());
  }
}

}  // namespace welkor
