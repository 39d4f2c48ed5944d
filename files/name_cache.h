#pragma once
// Finding host files by DOS path (dos_path.h), each component looked up
// without regard to letter case. Paths are handed over whole; there is no
// length cut.
//
// Each component is first tried as it stands (one status call, no listing),
// spelt as the user typed it when the path came from the command line
// (AddSpelling); that spelling wins whatever else the directory holds. Only
// when no entry of that spelling exists is the directory listed for a name
// that differs in letter case alone: the first such name in byte order, so
// the lookup is deterministic. In a directory that others may write
// (world-writable or sticky) an entry owned by neither this user nor the
// directory's owner is never taken so: another user cannot steer a path to
// a directory or file of theirs by giving it another letter case. A
// directory whose names may not be read finds only the spelling as it
// stands. On a host that finds names in any letter case (PathSyntax), the
// host's own lookup is used and nothing is listed.
//
// Nothing on disk is remembered between lookups, so a file that appears or
// goes is seen at the next one. The resolver belongs to whoever owns the
// run and is handed, with the file system it reads, to everything that
// opens files.

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "files/dos_path.h"
#include "files/file_system.h"
#include "files/retrying_file_system.h"

namespace welkor {

struct WalkStart;  // safe_path.cc

// Where a DOS path to a file leads.
struct FoundFile {
  std::string dir;       // the host directory
  std::string hostPath;  // the file's host path, spelt as found when it exists
  std::string name;      // the file name as the DOS path gives it
  bool exists = false;
  // The host found `dir` itself a directory (not a link to one): when the
  // file does not exist, that directory holds no entry of its name.
  bool inDirectory = false;
  // When the file does not exist: why, as the lookup met it, for a message
  // ("/srv/allfix holds no file of that name", "/srv/link does not exist").
  std::string whyAbsent{};
};

class NameCache {
 public:
  // Everything found through it works on `fs` through one
  // RetryingFileSystem, which fileSystem() gives.
  explicit NameCache(FileSystem& fs) : retrying_(fs), fs_(retrying_) {}
  NameCache(const NameCache&) = delete;
  NameCache& operator=(const NameCache&) = delete;

  FileSystem& fileSystem() { return fs_; }
  // The file system handed in, beneath the retrying wrapper.
  FileSystem& hostFileSystem() { return retrying_.base(); }
  // What the walk of safe_path.h keeps for the run: the current directory,
  // opened once, and the identities of the users it works as.
  std::shared_ptr<WalkStart>& walkStart() { return walkStart_; }

  // `typedPath` is how the user spelt a path that the run upper-cases (an
  // argument): a component of a later DOS path that is the upper-cased
  // form of the typed one, at the same place, is tried in the typed
  // spelling first. A later spelling of the same place replaces an earlier.
  void AddSpelling(std::string_view typedPath);

  // The file that `dosPath` names, existing or not. NotFound when its
  // directory does not exist or the path names no file (empty, ending with
  // a separator, holding a NUL byte), with the step on the way that was
  // missing, or no directory, told in the detail ("/srv/fido does not
  // exist"); IoError when a directory on the way could not be read.
  FileResult<FoundFile> Find(std::string_view dosPath);

  // The host path that `dosPath` names: every component that exists is
  // spelt as found; the first one that does not (or cannot be looked at),
  // and all after it, are spelt as the user typed them (AddSpelling), or
  // as given.
  std::string HostPath(std::string_view dosPath);

 private:
  // Where a lookup found a name absent: the host path of the step that was
  // missing (`error` ENOENT) or that failed otherwise, or that is no
  // directory.
  struct Absence {
    std::string step;
    int error = ENOENT;
    bool notADirectory = false;
  };
  // The entry found for one component: its spelling on disk, "" when
  // absent (`absence` then tells why), or an errno value.
  struct NameLookup {
    std::string name;
    int error = 0;
    Absence absence{};
  };
  // The message for `absence`; `file` when the step is the file looked for.
  std::string AbsenceText(const Absence& absence, bool file) const;

  // A DOS path read once: its parts, where its components start on the
  // host, and each component in the spelling to try first (as typed, when
  // AddSpelling gave it, else as the path gives it).
  struct SpeltPath {
    DosPath dos;  // views into the path handed in
    std::string start;
    std::vector<std::string> spellings;
  };

  SpeltPath Spell(std::string_view dosPath) const;
  bool LeftToTheWalk(int error);
  NameLookup FindName(const std::string& dir, const std::string& spelling);
  NameLookup FindOtherCase(const std::string& dir, const std::string& spelling);
  // Follows the first `count` components of `path`; 0 when they lead to a
  // directory, ENOENT when they do not (`absence` then tells where), else
  // the errno value of a failure; `isDirectory` tells whether the host saw
  // the last of them as a directory itself rather than a link.
  int ResolveDirectory(const SpeltPath& path, std::size_t count, std::string& dir, bool& isDirectory,
                       Absence& absence);

  RetryingFileSystem retrying_;
  FileSystem& fs_;
  std::shared_ptr<WalkStart> walkStart_;
  // Upper-cased start and components up to one ("/TMP/X") -> the typed
  // spelling of that last component ("x").
  std::unordered_map<std::string, std::string> spellings_;
};

}  // namespace welkor
