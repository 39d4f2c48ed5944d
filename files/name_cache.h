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
// stands. On a host that finds names in any letter case (PathSyntax), or
// whose files have no POSIX owners, the host's own lookup by path is used
// and nothing is listed.
//
// Elsewhere names are looked up by descriptors only, as the walk of
// safe_path.h works: each directory on the way is opened relative to the
// one before it, from the root or from the run's current directory (opened
// once, with the way to it from the root); ".." is the directory before on
// that way, never a name opened by path; a symbolic link on the way is read
// once and its text followed the same way. What the lookup finds is only a
// spelling: the walk judges every entry when the path is used.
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
#include "files/open_directory.h"
#include "files/retrying_file_system.h"

namespace welkor {

struct WalkStart;  // safe_path.cc

// Where a DOS path to a file leads.
struct FoundFile {
  std::string dir;       // the host directory
  std::string hostPath;  // the file's host path, spelt as found when it exists
  std::string name;      // the file name as the DOS path gives it
  // The file's host path as messages name it, from the root, spelt as the
  // lookup found it (the name, when it does not exist, as typed): what
  // ShownHostPath would give, without a second look at the disk.
  std::string shown;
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
  // exist"); IoError when a directory on the way could not be read. The
  // failure gives the path spelt as far as it was found (FileError::shown)
  // where it names a file.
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
  // absent (`absence` then tells why), or an errno value; its status when
  // it was looked at (`known`).
  struct NameLookup {
    std::string name;
    int error = 0;
    Absence absence{};
    FileStatus status{};
    bool known = false;
  };
  // Where a lookup stands (name_cache.cc).
  struct Place;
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
  // `dir`, the host path of the first `from` components of `path` as found,
  // with the others after it as they are spelt (as given, where the path
  // was not looked up at all).
  std::string SpeltFrom(const SpeltPath& path, std::string dir, std::size_t from, bool lookedUp) const;
  bool LeftToTheWalk(int error);
  bool ByDescriptors();
  void Start(const SpeltPath& path, Place& at);
  void Enter(Place& at, const NameLookup& found);
  int Step(Place& at, const std::string& name, const FileStatus& status, int& linksLeft);
  int Through(Place& at, std::string_view text, int& linksLeft);
  int Settle(Place& at, bool& isDirectory, Absence& absence);
  NameLookup FindName(Place& at, const std::string& spelling);
  NameLookup FindOtherCase(Place& at, const std::string& spelling);
  // Follows the first `count` components of `path` from `at`, its start;
  // 0 when they lead to a directory, ENOENT when they do not (`absence`
  // then tells where), else the errno value of a failure; `isDirectory`
  // tells whether the host saw the last of them as a directory itself
  // rather than a link.
  // `reached` tells how many of them were found.
  int ResolveDirectory(const SpeltPath& path, std::size_t count, Place& at, bool& isDirectory, Absence& absence,
                       std::size_t& reached);

  RetryingFileSystem retrying_;
  FileSystem& fs_;
  std::shared_ptr<WalkStart> walkStart_;
  // Upper-cased start and components up to one ("/TMP/X") -> the typed
  // spelling of that last component ("x").
  std::unordered_map<std::string, std::string> spellings_;
};

}  // namespace welkor
