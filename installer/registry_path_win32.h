#pragma once
// The PATH that Windows gives every new process, as it stands in the
// registry: the system's (HKLM\System\CurrentControlSet\Control\Session
// Manager\Environment) or the user's (HKCU\Environment). Read and written
// whole, as wide characters, with no limit on its length; its value type
// (REG_EXPAND_SZ, or REG_SZ) stays as it was.

#include <windows.h>

#include <string>
#include <string_view>

namespace welkor {

enum class PathEdit { Add, Remove };

struct PathEditOutcome {
  bool changed = false;   // the value was written
  unsigned long error = 0;  // the Windows error that stopped the edit; 0 when none did
  std::string what;       // what failed, when one did ("reading PATH")
};

// Adds `folder` to, or removes it from, the PATH value of key `subkey` under
// `root` (installer/path_list.h). A key without PATH gets one (REG_EXPAND_SZ)
// when a folder is added. Nothing is written when the value would not change.
PathEditOutcome EditPathValue(HKEY root, const wchar_t* subkey, PathEdit edit, std::wstring_view folder);

// Tells the running programs (Explorer, above all) that the environment in
// the registry has changed, so that processes they start from now on get it.
void AnnounceEnvironmentChange();

}  // namespace welkor
