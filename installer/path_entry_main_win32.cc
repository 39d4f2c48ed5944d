// The installer's and the uninstaller's hand on PATH: adds the programs'
// folder to the system's or the user's PATH, or removes it, as one entry,
// whatever the value's length (the installer's own strings would cut a long
// one). Run hidden by the installer, which shows what went wrong:
//
//   path-entry add|remove system|user FOLDER
//
// Exit code 0 when PATH holds the folder once (add) or not at all (remove),
// the Windows error code when the registry refused, 87 (invalid parameter)
// for a wrong command line.
#include <windows.h>

#include <string>
#include <vector>

#include "installer/registry_path_win32.h"
#include "process/command_line_win32.h"

int main() {
  using namespace welkor;
  const std::vector<std::wstring> words = SplitCommandLine(GetCommandLineW());
  if (words.size() != 4 || (words[1] != L"add" && words[1] != L"remove") ||
      (words[2] != L"system" && words[2] != L"user") || words[3].empty()) {
    return ERROR_INVALID_PARAMETER;
  }
  const bool system = words[2] == L"system";
  const PathEditOutcome outcome =
      EditPathValue(system ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER,
                    system ? L"System\\CurrentControlSet\\Control\\Session Manager\\Environment" : L"Environment",
                    words[1] == L"add" ? PathEdit::Add : PathEdit::Remove, words[3]);
  if (outcome.changed) AnnounceEnvironmentChange();
  return static_cast<int>(outcome.error);
}
