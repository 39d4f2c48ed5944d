/*
 * Decides from owners, mode bits and file kinds which user answers for a directory entry, then
 * lets a run work with it as that user. WritersOf sorts a directory by its bits, ControllerOf
 * turns that class into a user, and Judge weighs that user against the actor. A caller passes the
 * user so chosen to ActingAs, whose guards share a per-thread record of the identity in force and
 * must end in reverse order of creation. The text helpers word the refusals.
 */
#include "files/entry_control.h"

#include <algorithm>
#include <string>
#include <vector>

#include "process/process.h"
#include "process/system_error.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

constexpr uint32_t kGroupOrOthersWrite = 0022;
constexpr uint32_t kOwnerWriteBit = 0200;
constexpr uint32_t kGroupWrite = 0020;
constexpr uint32_t kOthersWrite = 0002;
constexpr uint32_t kSticky = 01000;

bool InGroup(const Identity& who, uint32_t group) {
  return who.group == group || std::find(who.groups.begin(), who.groups.end(), group) != who.groups.end();
}

}  // namespace

DirectoryWriters WritersOf(const FileStatus& dir) {
  // Tested before the sticky bit, which matters only where others may write: 01755 is OwnerOnly,
  // 01777 Sticky and 02775 Several.
  if ((dir.mode & kGroupOrOthersWrite) == 0) return DirectoryWriters::OwnerOnly;
  return (dir.mode & kSticky) != 0 ? DirectoryWriters::Sticky : DirectoryWriters::Several;
}

std::optional<uint32_t> ControllerOf(const FileStatus& entry, const FileStatus& dir) {
  switch (WritersOf(dir)) {
    case DirectoryWriters::OwnerOnly:
      return dir.owner;
    case DirectoryWriters::Sticky:
      if (entry.owner == 0 || entry.owner == dir.owner) return entry.owner;
      // Root's sticky directories (/tmp) hold users' own directories.
      if (dir.owner == 0 && entry.kind == FileKind::Directory) return entry.owner;
      return std::nullopt;
    case DirectoryWriters::Several:
      break;
  }
  return std::nullopt;
}

bool MayWriteDirectory(const Identity& who, const FileStatus& dir) {
  // The first class that matches decides alone, as in the POSIX check: a group member is refused
  // by mode 0702 although others may write. Root gets no exception here.
  if (who.user == dir.owner) return (dir.mode & kOwnerWriteBit) != 0;
  if (InGroup(who, dir.group)) return (dir.mode & kGroupWrite) != 0;
  return (dir.mode & kOthersWrite) != 0;
}

Verdict Judge(const Identity& actor, bool maySwitch, const FileStatus& dir, const FileStatus& entry) {
  const uint32_t self = actor.user;
  const std::optional<uint32_t> controller = ControllerOf(entry, dir);
  if (!controller) {
    // What every writer of the directory could have given.
    if (self != 0 && entry.owner == self && MayWriteDirectory(actor, dir)) return {true, self, std::nullopt};
    return {};
  }
  // The entry's own owner does not count here: in the actor's or root's private directory even a
  // stranger's file is taken.
  if (*controller == self || *controller == 0) return {true, self, std::nullopt};
  if (self == 0 && maySwitch) return {true, *controller, std::nullopt};
  // A third user's: only what is theirs, which they could give anyone.
  if (entry.owner == *controller) return {true, self, *controller};
  // User 4300 in a 0755 directory of 4301 ends here for a file of 4302, and even for one of their
  // own.
  return {};
}

uint32_t WorkerIn(const Identity& actor, bool maySwitch, const FileStatus& dir) {
  // Other directories have no single user to work as, so there the actor stays and each entry is
  // judged by itself.
  if (actor.user == 0 && maySwitch && WritersOf(dir) == DirectoryWriters::OwnerOnly) return dir.owner;
  return actor.user;
}

std::string OwnerText(uint32_t owner) {
  const std::string name = HostUserName(owner);
  const std::string number = std::to_string(owner);
  return name.empty() ? WholeText("user ") + number : name + " (" + number + ")";
}

namespace {

std::string GroupText(uint32_t group) {
  const std::string name = HostGroupName(group);
  const std::string number = std::to_string(group);
  return name.empty() ? number : name + " (" + number + ")";
}

}  // namespace

std::string OtherWritersText(const FileStatus& dir, const FileSystem::AclWriters& acl) {
  std::vector<std::string> who;
  for (const uint32_t user : acl.users) {
    if (user != dir.owner) who.push_back(OwnerText(user));
  }
  // With an ACL the group bits are only its mask, so 0775 does not prove that the owning group may
  // write.
  const bool groupWrites = acl.present ? acl.owningGroup : (dir.mode & kGroupWrite) != 0;
  if (groupWrites) who.push_back("its group " + GroupText(dir.group));
  for (const uint32_t group : acl.groups) who.push_back("group " + GroupText(group));
  if ((dir.mode & kOthersWrite) != 0) who.push_back("every user");
  if (who.empty()) return acl.present ? "the users its ACL names" : "no one else";
  std::string text = who.front();
  // Four writers read "a, b, c and d".
  for (std::size_t i = 1; i < who.size(); ++i) text += (i + 1 == who.size() ? " and " : ", ") + who[i];
  return text;
}

uint32_t UserOf(FileSystem& fs, const IdentityRef& who) { return who ? who->user : fs.UserId(); }

namespace {

// The identity worked as now, when it is not the process's own: guards
// nest, and the inner one gives back what the outer one took.
thread_local FileSystem* actingFs = nullptr;
// Borrowed from the guard's IdentityRef, with no share in its ownership.
thread_local const Identity* acting = nullptr;

}  // namespace

// IdentityHolder gives wrappers of one file system the same object, so the address comparison
// below recognises nested guards.
ActingAs::ActingAs(FileSystem& fs, const IdentityRef& who) : fs_(fs.IdentityHolder()) {
  const Identity* wanted = who && who->user != fs_.UserId() ? who.get() : nullptr;
  const Identity* now = actingFs == &fs_ ? acting : nullptr;
  // Nothing changes hands, so switched_ stays false and the destructor leaves the outer guard's
  // identity in force.
  if (wanted == now || (wanted != nullptr && now != nullptr && wanted->user == now->user)) return;
  // Set before the switch is tried, because Failure names this user.
  wantedUser_ = wanted != nullptr ? wanted->user : fs_.UserId();
  error_ = fs_.SwitchIdentity(wanted).error().code;
  if (error_ != 0) return;
  switched_ = true;
  previousFs_ = actingFs;
  previous_ = acting;
  actingFs = &fs_;
  acting = wanted;
}

FileError ActingAs::Failure(const std::string& path) const {
  return FileError{FileErrorKind::IoError, error_,
                   path + ": the host refused to let the run work as " + OwnerText(wantedUser_) +
                       " there: " + SystemErrorText(error_)};
}

ActingAs::~ActingAs() {
  if (!switched_) return;
  // A previous identity taken on another file system means nothing to this one, which returns to
  // the process's own.
  fs_.SwitchIdentity(previousFs_ == &fs_ ? previous_ : nullptr);
  actingFs = previousFs_;
  acting = previous_;
}

}  // namespace welkor
