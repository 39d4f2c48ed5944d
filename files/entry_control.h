#pragma once
// Who controls an entry of a directory, and as whom a run works with it.
// This is the one place that says so; the walk (safe_path.h) and everything
// that reads, creates, replaces or locks files follows it.
//
// The rule:
// - A directory is private when only its owner may add or remove names in
//   it: neither its group nor others may write it. Where POSIX ACLs are
//   used, the group bits are the mask that bounds every entry an ACL adds,
//   so an ACL that lets anyone else write the directory shows as group
//   write. A directory that others may write is sticky with its sticky bit
//   set (each may remove only their own names), else shared.
// - Who controls an entry: in a private directory, the directory's owner;
//   in a sticky one, the entry's owner, when that is root or the
//   directory's owner, or when the entry is a directory and the sticky
//   directory belongs to root (a user's own directory in /tmp); in a shared
//   directory, and for any other entry of a sticky one (a file or link that
//   a third user put there), no one user.
// - The run works as a user, at first as the user it runs as. Where an
//   entry is controlled by that user or by root, it goes on as that user.
//   Where it works as root and another user controls the entry, it works
//   as that user from there on: the entry, what is below it and what a
//   link there leads to are opened, read, created, replaced and locked with
//   that user's identity, so that the host's own checks (ACLs included)
//   decide. A run that works as another user than root takes an entry that
//   a third user controls only when it belongs to that user, and follows a
//   link of theirs only onto that user's own.
// - An entry that no one user controls is taken only when it belongs to
//   the user the run works as, that user is not root, and that user may
//   write the directory: what every writer of the directory could have
//   given. Anything else there is refused, naming the directory, its owner
//   and who else may write it.
// - A file that the host refuses to the user the run works as, where that
//   is not the run's own user, is refused as unsafe, not taken for absent.
// On a host whose files have no POSIX owners (FileSystem::HasOwners) none
// of this applies: the host's own access rules do.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "files/file_system.h"

namespace welkor {

using Identity = FileSystem::Identity;
// Who the run works as: null for the process's own identity.
using IdentityRef = std::shared_ptr<const Identity>;

enum class DirectoryWriters { OwnerOnly, Sticky, Several };
DirectoryWriters WritersOf(const FileStatus& dir);

// The user who controls the entry of status `entry` in directory `dir`, or
// nothing when no one user does.
std::optional<uint32_t> ControllerOf(const FileStatus& entry, const FileStatus& dir);

// Whether `who` may write directory `dir` by its permission bits.
bool MayWriteDirectory(const Identity& who, const FileStatus& dir);

struct Verdict {
  bool taken = false;
  // The user to work as with the entry from here on (when taken).
  uint32_t actAs = 0;
  // A link taken so may lead only to what this user owns: the run works
  // as another user than the link's controller, who is not root.
  std::optional<uint32_t> leadsOnlyToOwnOf;
};

// The rule for the entry `entry` of directory `dir`, met by a run that
// works as `actor` there; `maySwitch` is whether the run may work as
// another user (it runs as root).
Verdict Judge(const Identity& actor, bool maySwitch, const FileStatus& dir, const FileStatus& entry);

// The user to work as in directory `dir` for what is no entry yet (a name
// to create, the directory's own listing and lock): its owner when the run
// works as root in a private directory of another user's, else `actor`.
uint32_t WorkerIn(const Identity& actor, bool maySwitch, const FileStatus& dir);

// "its group team (100)", "every user", "its group team (100) and every
// user", "sysop (1000), its group team (100) and every user": who else
// than its owner may change directory `dir`, for a refusal; the users and
// groups of an ACL (`acl`) where it has one.
std::string OtherWritersText(const FileStatus& dir, const FileSystem::AclWriters& acl = {});
// "nobody (65534)": a user's name, as the host knows it, and number.
std::string OwnerText(uint32_t owner);

// Works as `who` (the process's own identity when null or the process's
// user) while it lives, and goes back to the process's own when it ends.
// The switch is made before the guarded operations, which are not done
// when it failed (ok() false). Going back allocates nothing.
class ActingAs {
 public:
  ActingAs(FileSystem& fs, const IdentityRef& who);
  ActingAs(const ActingAs&) = delete;
  ActingAs& operator=(const ActingAs&) = delete;
  ~ActingAs();

  bool ok() const { return error_ == 0; }
  int error() const { return error_; }
  // A failed switch for work on `path`, which ends the run (IoError):
  // "/srv/stats: the host refused to let the run work as sysop (1000)
  // there: Operation not permitted".
  FileError Failure(const std::string& path) const;

 private:
  FileSystem& fs_;
  bool switched_ = false;
  int error_ = 0;
  uint32_t wantedUser_ = 0;
  FileSystem* previousFs_ = nullptr;
  const Identity* previous_ = nullptr;
};

// The user `who` stands for (the process's own when null).
uint32_t UserOf(FileSystem& fs, const IdentityRef& who);

}  // namespace welkor
