#pragma once
// The help-file hook, run once at start-up by the DOS-tagged programs. It
// opens the help file "SysHelp.Hlp" of the current directory for reading when
// the file is there, and saves the start screen as level 1 of the save stack.
// Nothing reads the file or takes the screen back: both stay until the
// process ends.

#include <memory>
#include <string>
#include <string_view>

#include "files/path_syntax.h"
#include "screen/stop.h"
#include "textutil/text_capacity.h"

namespace welkor {

class FileSystem;
class InputFile;
struct Toolkit;

struct HelpState {
  HelpState();  // looks on this host's file system
  ~HelpState();
  HelpState(HelpState&&) noexcept;
  HelpState& operator=(HelpState&&) noexcept;

  // The help file's name; after InitHelp its full path (at most 79
  // characters).
  std::string helpFileName = "SysHelp.Hlp";
  std::unique_ptr<InputFile> helpFile;  // open for the whole run once found
  // The directory a name without a path is looked for in (the process's
  // current directory, as the run is given it); empty: such a name stays
  // relative.
  std::string currentDirectory;
  // Where the help file is looked for.
  FileSystem* fileSystem = nullptr;
};

// OpenHelpFile on the toolkit's help file, then SaveHelpScreen.
MaybeStop InitHelp(Toolkit& toolkit);

// Expands `name` to its full path (kept in `name`) and, when FileExists
// says so, opens that file for reading into `file`. A file that passed the
// test but cannot be opened for reading is a fatal I/O error.
MaybeStop OpenHelpFile(Toolkit& toolkit, std::unique_ptr<InputFile>& file, std::string& name);

// The full path of `name` on a host of `syntax`: a name not starting with
// "/" or "\" is taken relative to `currentDirectory`; "." and ".." are
// resolved; components are joined by the host's separator after the root
// (on POSIX "/", a drive prefix "C:" dropped); a to z are upper-cased; the
// result is cut to its first 79 characters.
std::string ExpandPath(std::string_view name, std::string_view currentDirectory, const PathSyntax& syntax);

// True when the file named by the first 79 characters of `name` can be opened
// for reading and writing: a file without its owner's write bit (the DOS
// read-only attribute), a directory, a missing file and an empty name count
// as missing.
bool FileExists(FileSystem& fs, std::string_view name);

// The full-screen window, then the screen saved on the save stack.
MaybeStop SaveHelpScreen(Toolkit& toolkit);

}  // namespace welkor
