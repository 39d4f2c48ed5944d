#pragma once
// Who could have put a link or a file where a run meets it, and where such a
// thing may lead the run.
//
// Every path the run follows, for reading or for writing, is walked
// component by component, and each symbolic link and each file met is
// judged by who could have put it there: no one may lead the run to read or
// write what they could not read or write themselves. The rule does not
// rest on the host's own protections (protected_symlinks, _hardlinks,
// _regular), which may be off:
// - A symbolic link is followed when it belongs to the user running the
//   program or to root, or when what it leads to belongs to the link's
//   owner: another user's link leads only to that user's own files and
//   directories. A link of theirs to a file or directory of root's or of a
//   third user is an unsafe transition and ends the run.
// - A file that is read must have been put in its directory by someone who
//   may read it: it is read when only the runner and root may add names to
//   the directory; else when it belongs to the directory's owner (in a
//   directory that only its owner may write); else when it has a single name
//   or anyone may read it. A second name (a hard link) that another user
//   made to a file they cannot read is refused.
// - Plain directories on the way are taken as they stand: no one can make a
//   directory that belongs to someone else.
// The walk goes through open directories: it opens the root (or the
// directory it starts from) once, looks at each component relative to the
// directory opened before it, and opens the next directory relative to that
// one, never following a link there. A name is thus never resolved by path
// again after it was judged, and a directory on the way moved or replaced
// meanwhile changes nothing; only a ".." above where the walk started is
// opened by path. The walk ends with the directory that holds what the path
// names open, so that the file is opened relative to it; a file opened so
// is still checked to be the one judged (device and inode), as its name may
// have been given to another file meanwhile.
// On a host whose files have no POSIX owners (FileSystem::HasOwners), links
// are the host's to follow and its own access rules apply.

#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "files/open_directory.h"

namespace welkor {

// A link that the rule refused.
struct UnsafeLink {
  std::string link;     // its host path
  uint32_t owner = 0;   // its owner
  std::string leadsTo;  // the host path of what it leads to
  uint32_t endOwner = 0;
};

// Where a host path leads.
struct FollowedPath {
  std::string path;   // the host path with every link on the way replaced
  bool exists = false;
  FileStatus status;  // of what it names, when it exists
  // The open directory that `path` names (`name` empty), or the one that
  // holds it as `name`: what the path names is reached relative to it.
  // Where the host follows links itself (no owners), only a directory that
  // `path` names is opened here, by its path.
  DirectoryRef dir;
  std::string name;
};

// Follows host path `path` as the rule allows: every link, the last
// component's too. A last component that does not exist (or a link there
// that leads nowhere) gives `exists` false; a directory on the way that
// does not exist, NotFound. A link that may not be followed gives
// FileErrorKind::Unsafe (EACCES), and `refused` tells which, when given.
FileResult<FollowedPath> FollowSafely(FileSystem& fs, std::string_view path, UnsafeLink* refused = nullptr);
// The same for `path` seen from the open directory `start` (a path with a
// root as it stands): the target of a link in `start`.
FileResult<FollowedPath> FollowSafelyFrom(const DirectoryRef& start, std::string_view path,
                                          UnsafeLink* refused = nullptr);

// The rule for a link of status `link` that leads to `end`, for a run of
// `user`.
bool MayFollowLink(const FileStatus& link, const FileStatus& end, uint32_t user);
// Whether users other than the owner of directory `dir` may add names to it
// (its group or others may write it, sticky or not).
bool OthersMayAddNames(const FileStatus& dir);
// The rule for reading the file of status `file` in directory `dir`.
bool MayReadFile(const FileStatus& file, const FileStatus& dir, uint32_t user);

// "nobody (65534)": a user's name, as the host knows it, and number.
std::string OwnerText(uint32_t owner);

}  // namespace welkor
