#pragma once
// The walk that every path the run follows goes through, for reading or
// for writing, with the rule of entry_control.h judging each entry met:
// each directory on the way, each symbolic link, and the file at the end.
//
// The walk works with descriptors only. It keeps every directory it opened,
// from the root or from the current directory, as a descriptor on a stack;
// ".." is the directory below on that stack, never a name opened by path.
// The current directory is opened once for the run, and the way to it from
// the root walked and judged then, so that ".." above it is known too. Each
// component is looked at relative to the directory before it and opened
// relative to it, a link there never followed by the host: a directory is
// checked to be the one looked at (device and inode), a link is opened
// once and its owner and its text are taken from that one descriptor. So
// what was judged is what is used, and a directory on the way moved or
// replaced meanwhile changes nothing. The walk ends with the directory that
// holds what the path names open, and the user the run works as there, so
// that the file is opened or made relative to it, as that user.
//
// On a host whose files have no POSIX owners (FileSystem::HasOwners), links
// are the host's to follow and its own access rules apply.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "files/entry_control.h"
#include "files/file_system.h"
#include "files/name_cache.h"
#include "files/open_directory.h"

namespace welkor {

// The directories opened on the way, from where the walk started; the last
// is where it stands.
using Way = std::vector<DirectoryRef>;

// Where a host path leads.
struct FollowedPath {
  std::string path;   // the host path with every link on the way replaced
  bool exists = false;
  FileStatus status;  // of what it names, when it exists
  // The directories on the way; the last holds what the path names as
  // `name`, or is what it names (`name` empty). Where the host follows
  // links itself (no owners), only a directory that `path` names is opened
  // here, by its path.
  Way way;
  DirectoryRef dir;  // the last of `way`
  std::string name;
  // Who the run works as with what the path names (null: as itself): for
  // an entry that exists, as the rule took it; else as what is made in
  // `dir` would be made.
  IdentityRef actor;
  std::string since{};  // where the run took that identity on, for messages
};

// Follows host path `path` as the rule allows: every link, the last
// component's too. A last component that does not exist gives `exists`
// false; so does a link there that leads to a name that does not exist in
// a directory that does, and the path is then that name in that directory.
// A directory on the way that does not exist gives NotFound. What the rule
// refuses gives FileErrorKind::Unsafe (EACCES) with its reason as detail.
FileResult<FollowedPath> FollowSafely(NameCache& names, std::string_view path);
// The entry `name` (one component) of the directory that `from` names,
// followed as FollowSafely follows a last component, on the same way.
FileResult<FollowedPath> FollowEntry(NameCache& names, const FollowedPath& from, const std::string& name);

// The directories a relative path starts from, for looking its names up:
// the way from the root to the current directory as the walk keeps it for
// the run, or, where that way was not reached or was refused, the current
// directory alone. Both are opened once for the run.
FileResult<Way> StartingWay(NameCache& names);

// Who the run works as in the directory that `dir` names, for what is no
// entry of it yet (its lock, a new file): WorkerIn of entry_control.h;
// `since` gets where it took that identity on.
FileResult<IdentityRef> WorkerOf(NameCache& names, const FollowedPath& dir, std::string* since = nullptr);

// The failure `error` of an operation done as `actor` on `path`: a refusal
// of the host to another user than the run's own is the rule's refusal
// (Unsafe), told with where the run took that identity on (`since`),
// anything else as FileErrorFrom says.
FileError FailureAs(FileSystem& fs, const IdentityRef& actor, int error, const std::string& path,
                    const std::string& since = {});

}  // namespace welkor
