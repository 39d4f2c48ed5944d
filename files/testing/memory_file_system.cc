/*
 * Keeps a tree of nodes in memory under root_ and answers file calls from it with errno values.
 * Resolve() walks whole paths and EntryAt() looks up one name in an open directory; the calls
 * built on them check permissions for the current user and then change the entries. Set-up calls
 * such as AddFile() and SetMode() leave permissions out. open_ ties descriptor numbers to nodes by
 * shared pointer, so a file removed or replaced stays readable through a descriptor opened before.
 * Times come from the counter clockNs_, so a later change has a later time.
 */
#include "files/testing/memory_file_system.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>

namespace welkor::testing {

// A node does not know its name: names are the keys in a directory's entries, so hard links are
// two entries with one node and share its bytes, mode and inode.
struct MemoryFileSystem::Node {
  FileKind kind = FileKind::Regular;
  uint32_t mode = 0;
  uint32_t owner = 0;
  uint32_t group = 0;
  uint64_t inode = 0;
  int64_t modifiedNs = 0;
  int64_t changedNs = 0;
  std::string data;  // a file's bytes or a link's target
  std::map<std::string, std::shared_ptr<Node>> entries;  // a directory's
};

// Where a path leads: the node (when there is one), the directory that holds
// its last component, and that component.
struct MemoryFileSystem::Found {
  // Callers tell three outcomes apart: a node and error 0 when the path exists; no node, ENOENT
  // and a parent when the last component alone is missing and can be created there; no node and no
  // parent for other errors.
  std::shared_ptr<Node> node;
  std::shared_ptr<Node> parent;
  std::string name;
  int error = 0;
};

namespace {

constexpr uint32_t kRead = 4, kWrite = 2, kSearch = 1;  // as 0777 spells them for each
constexpr int kMostLinks = 40;

FileStatus StatusOf(const MemoryFileSystem::Node& node) {
  FileStatus status;
  status.kind = node.kind;
  status.mode = node.mode;
  status.owner = node.owner;
  status.group = node.group;
  status.size = node.kind == FileKind::Directory ? 4096 : static_cast<int64_t>(node.data.size());
  status.device = 1;
  status.inode = node.inode;
  status.modifiedNs = node.modifiedNs;
  status.changedNs = node.changedNs;
  return status;
}
}  // namespace

// Splits a path into its parts. Repeated and trailing separators leave no empty ones ("a//b/"
// gives "a" and "b" where '/' separates), while "." and ".." are kept for Resolve().
std::deque<std::string> MemoryFileSystem::Components(std::string_view path) const {
  std::deque<std::string> parts;
  std::size_t start = 0;
  const std::size_t root = RootLength(syntax, path);
  if (root == 2 || (root == 3 && syntax.drives && path[1] == ':')) {
    parts.emplace_back(path.substr(0, 2));  // the drive
    start = 2;
    // Clearing bit 0x20 makes an ASCII letter a capital ('c', 0x63, becomes 'C', 0x43) for the
    // lookup; the part added above keeps the path's own letter case.
    const std::string drive{static_cast<char>(path[0] & ~0x20), ':'};
    const auto current = driveDirectories.find(drive);
    // A root that is the drive alone, as in "c:x", starts from that drive's current directory: if
    // this is the one component AF, the parts are "c:", "AF" and "x". The directory has to be kept
    // without its drive, or the drive would come twice.
    if (root == 2 && current != driveDirectories.end()) {
      for (std::string& part : Components(current->second)) parts.push_back(std::move(part));
    }
  }
  while (start <= path.size()) {
    std::size_t end = start;
    while (end < path.size() && !IsSeparator(syntax, path[end])) ++end;
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// An exact match goes first, then the first entry that differs in ASCII letter case alone. When
// there is none the name comes back as given, so that an entry created with it keeps that
// spelling.
std::string MemoryFileSystem::EntryName(const Node& dir, const std::string& name) const {
  if (!syntax.caseInsensitiveNames || dir.entries.count(name) != 0) return name;
  const auto same = [](char a, char b) {
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return upper(a) == upper(b);
  };
  for (const auto& [entry, node] : dir.entries) {
    if (std::equal(entry.begin(), entry.end(), name.begin(), name.end(), same)) return entry;
  }
  return name;
}

MemoryFileSystem::MemoryFileSystem() { root_ = MakeNode(FileKind::Directory, 0755); }

MemoryFileSystem::~MemoryFileSystem() = default;

// New nodes belong to the current user and group. Inode numbers go up and are not reused, so a
// file put in another's place can be told from it.
std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::MakeNode(FileKind kind, uint32_t mode) {
  auto node = std::make_shared<Node>();
  node->kind = kind;
  node->mode = mode & 07777;
  node->owner = user;
  node->group = group;
  node->inode = nextInode_++;
  node->modifiedNs = node->changedNs = ++clockNs_;
  return node;
}

// A change of content moves both times; the calls that change a mode or an owner move changedNs
// alone.
void MemoryFileSystem::Touch(Node& node) { node.modifiedNs = node.changedNs = ++clockNs_; }

bool MemoryFileSystem::Allowed(const Node& node, uint32_t want) const {
  // Root passes with one exception: what is not a directory needs at least one execute bit to be
  // executed.
  if (user == 0) {
    return want != kSearch || node.kind == FileKind::Directory || (node.mode & 0111) != 0;
  }
  // One class decides and the others are not looked at: the owner of a file of mode 0077 is
  // refused although others are let in. With 0640 the owner gets 6, the group 4 and others 0.
  uint32_t bits = node.mode & 7;
  if (node.owner == user) {
    bits = (node.mode >> 6) & 7;
  } else if (node.group == group ||
             std::find(groups_.begin(), groups_.end(), node.group) != groups_.end()) {
    bits = (node.mode >> 3) & 7;
  }
  return (bits & want) == want;
}

// Walks the parts of the path from root_, also when it is relative. followLast says whether a link
// in the last place is followed, and checked whether the current user must be allowed to search
// each directory passed.
MemoryFileSystem::Found MemoryFileSystem::Resolve(std::string_view path, bool followLast, bool checked) const {
  Found found;
  if (path.empty() || path.find('\0') != std::string_view::npos) {
    found.error = ENOENT;
    return found;
  }
  // Holds the directories from the root down to the current one, so that ".." can go back by
  // dropping the last.
  std::vector<std::shared_ptr<Node>> stack{root_};
  std::deque<std::string> rest = Components(path);
  int links = 0;
  if (rest.empty()) {  // "/" or "."
    found.node = root_;
    found.parent = root_;
    found.name.assign(1, '.');
    return found;
  }
  while (!rest.empty()) {
    const std::string part = rest.front();
    rest.pop_front();
    const bool last = rest.empty();
    Node& dir = *stack.back();
    // A part is put on the stack whatever its kind, so "/a/b" with a file "a" fails here one round
    // later.
    if (dir.kind != FileKind::Directory) {
      found.error = ENOTDIR;
      return found;
    }
    if (checked && !Allowed(dir, kSearch)) {
      found.error = EACCES;
      return found;
    }
    if (part == "." || part == "..") {
      if (part == ".." && stack.size() > 1) stack.pop_back();
      if (last) {
        found.node = stack.back();
        found.parent = stack.size() > 1 ? stack[stack.size() - 2] : root_;
        found.name = part;
      }
      continue;
    }
    const std::string name = EntryName(dir, part);
    const auto entry = dir.entries.find(name);
    if (entry == dir.entries.end()) {
      found.parent = stack.back();
      found.name = part;
      found.error = ENOENT;
      // Without a parent the caller knows that a directory on the way is missing, so nothing can
      // be created.
      if (!last) found.parent = nullptr;
      return found;
    }
    const std::shared_ptr<Node> node = entry->second;
    if (node->kind == FileKind::SymbolicLink && (!last || followLast)) {
      if (++links > kMostLinks) {
        found.error = ELOOP;
        return found;
      }
      // The target's parts take the link's place in front of what is left: "/l/x" with l leading
      // to "../d" goes on with "..", "d" and "x". A target with a root starts again from root_,
      // another one from the directory that holds the link.
      std::deque<std::string> target = Components(node->data);
      if (RootLength(syntax, node->data) > 0) stack.resize(1);
      rest.insert(rest.begin(), target.begin(), target.end());
      if (rest.empty()) {
        found.node = stack.back();
        found.parent = stack.back();
        found.name.assign(1, '.');
        return found;
      }
      continue;
    }
    if (last) {
      found.node = node;
      found.parent = stack.back();
      found.name = name;
      return found;
    }
    stack.push_back(node);
  }
  // Only "." and ".." were left.
  return found;
}

// Makes missing directories on the way with mode 0755. Something else in a directory's place, a
// link included, is replaced by a new directory, and so is an entry already under the last name by
// the node. "." and ".." are taken as plain names here.
std::shared_ptr<MemoryFileSystem::Node> MemoryFileSystem::Place(std::string_view path, std::shared_ptr<Node> node) {
  std::shared_ptr<Node> dir = root_;
  std::deque<std::string> parts = Components(path);
  if (parts.empty()) return root_;
  const std::string name = parts.back();
  parts.pop_back();
  for (const std::string& part : parts) {
    auto& next = dir->entries[EntryName(*dir, part)];
    if (!next || next->kind != FileKind::Directory) {
      next = MakeNode(FileKind::Directory, 0755);
      Touch(*dir);
    }
    dir = next;
  }
  dir->entries[EntryName(*dir, name)] = node;
  Touch(*dir);
  return node;
}

void MemoryFileSystem::AddDirectory(std::string_view path, uint32_t mode) {
  const Found found = Resolve(path, true, false);
  // A directory that exists gets the mode and keeps its entries; Place() would put an empty one
  // over it.
  if (found.node && found.node->kind == FileKind::Directory) {
    found.node->mode = mode & 07777;
    return;
  }
  Place(path, MakeNode(FileKind::Directory, mode));
}

// A file already there is replaced by a new node and not rewritten: descriptors open on the old
// one still see the old bytes.
void MemoryFileSystem::AddFile(std::string_view path, std::string_view bytes, uint32_t mode) {
  Place(path, MakeNode(FileKind::Regular, mode))->data = std::string(bytes);
}

void MemoryFileSystem::AddSymlink(std::string_view path, std::string_view target) {
  Place(path, MakeNode(FileKind::SymbolicLink, 0777))->data = std::string(target);
}

void MemoryFileSystem::AddFifo(std::string_view path) { Place(path, MakeNode(FileKind::Other, 0644)); }

// Sets the owner of a link itself, while SetMode() goes to the file a link leads to. Both pass
// over a path that does not exist without a word.
void MemoryFileSystem::SetOwner(std::string_view path, uint32_t owner, uint32_t ownerGroup) {
  const Found found = Resolve(path, false, false);
  if (!found.node) return;
  found.node->owner = owner;
  found.node->group = ownerGroup;
  found.node->changedNs = ++clockNs_;
}

void MemoryFileSystem::SetMode(std::string_view path, uint32_t mode) {
  const Found found = Resolve(path, true, false);
  if (!found.node) return;
  found.node->mode = mode & 07777;
  found.node->changedNs = ++clockNs_;
}

// Takes the name out whatever its kind; a directory goes with all below it.
void MemoryFileSystem::Remove(std::string_view path) {
  const Found found = Resolve(path, false, false);
  if (!found.node || !found.parent) return;
  found.parent->entries.erase(found.name);
  Touch(*found.parent);
}

std::optional<std::string> MemoryFileSystem::Contents(std::string_view path) const {
  const Found found = Resolve(path, true, false);
  if (!found.node || found.node->kind != FileKind::Regular) return std::nullopt;
  return found.node->data;
}

std::optional<FileStatus> MemoryFileSystem::Status(std::string_view path) const {
  const Found found = Resolve(path, false, false);
  if (!found.node) return std::nullopt;
  return StatusOf(*found.node);
}

std::vector<std::string> MemoryFileSystem::Names(std::string_view dir) const {
  std::vector<std::string> names;
  const Found found = Resolve(dir, true, false);
  if (found.node && found.node->kind == FileKind::Directory) {
    for (const auto& [name, node] : found.node->entries) names.push_back(name);
  }
  return names;
}

FileResult<int> MemoryFileSystem::Open(const std::string& path, bool write) {
  const Found found = Resolve(path, true, true);
  if (found.error != 0) return FileErrorFrom(found.error);
  Node& node = *found.node;
  if (write && node.kind == FileKind::Directory) return FileErrorFrom(EISDIR);
  if (write && node.kind == FileKind::Other) return FileErrorFrom(ENXIO);  // a FIFO without a reader
  // Opening for writing asks for read permission as well, since the descriptor can then do both.
  if (!Allowed(node, kRead | (write ? kWrite : 0))) return FileErrorFrom(EACCES);
  // Numbers go up and are not given out again, so a descriptor used after its close meets EBADF.
  const int fd = nextFd_++;
  open_[fd] = OpenFile{found.node, write};
  return fd;
}

FileResult<int> MemoryFileSystem::CreateExclusive(const std::string& path, uint32_t mode) {
  // A link in the last place is not followed, so even one that leads nowhere counts as existing,
  // as with O_EXCL.
  const Found found = Resolve(path, false, true);
  if (found.node) return FileErrorFrom(EEXIST);
  if (found.error != ENOENT || !found.parent) return FileErrorFrom(found.error);
  if (!Allowed(*found.parent, kWrite | kSearch)) return FileErrorFrom(EACCES);
  // A mode of 0666 with a umask of 022 becomes 0644. The mode binds later opens: the descriptor
  // given here can write even when the mode has no write bit.
  std::shared_ptr<Node> node = MakeNode(FileKind::Regular, mode & ~umask);
  found.parent->entries[found.name] = node;
  Touch(*found.parent);
  const int fd = nextFd_++;
  open_[fd] = OpenFile{node, true};
  return fd;
}

FileResult<FileStatus> MemoryFileSystem::StatOpen(int fd) {
  const auto file = open_.find(fd);
  if (file == open_.end()) return FileErrorFrom(EBADF);
  return StatusOf(*file->second.node);
}

FileResult<std::size_t> MemoryFileSystem::ReadAt(int fd, void* into, std::size_t count, int64_t offset) {
  const auto file = open_.find(fd);
  if (file == open_.end()) return FileErrorFrom(EBADF);
  const Node& node = *file->second.node;
  if (node.kind == FileKind::Directory) return FileErrorFrom(EISDIR);
  if (offset < 0) return FileErrorFrom(EINVAL);
  // At or past the end 0 bytes are read, which is no error. This also keeps the subtraction below
  // from wrapping: with 6 bytes, offset 4 and count 6, it gives 2.
  if (offset >= static_cast<int64_t>(node.data.size())) return 0;
  const std::size_t n = std::min(count, node.data.size() - static_cast<std::size_t>(offset));
  std::memcpy(into, node.data.data() + offset, n);
  return n;
}

FileResult<std::size_t> MemoryFileSystem::Write(int fd, const void* from, std::size_t count) {
  const auto file = open_.find(fd);
  if (file == open_.end() || !file->second.write) return FileErrorFrom(EBADF);
  if (count == 0) return 0;
  if (spaceLeft <= 0) return FileErrorFrom(ENOSPC);
  // With 3 bytes of space left, a write of 5 stores 3 and the next one gives ENOSPC. Removing
  // files gives no space back.
  const std::size_t n = static_cast<std::size_t>(std::min<int64_t>(spaceLeft, static_cast<int64_t>(count)));
  file->second.node->data.append(static_cast<const char*>(from), n);
  spaceLeft -= static_cast<int64_t>(n);
  Touch(*file->second.node);
  return n;
}

FileOutcome MemoryFileSystem::Sync(int fd) {
  if (open_.count(fd) == 0) return FileErrorFrom(EBADF);
  return Done{};
}

FileOutcome MemoryFileSystem::ChangeMode(int fd, uint32_t mode) {
  const auto file = open_.find(fd);
  if (file == open_.end()) return FileErrorFrom(EBADF);
  if (modeChangeError != 0) return FileErrorFrom(modeChangeError);
  Node& node = *file->second.node;
  if (user != 0 && node.owner != user) return FileErrorFrom(EPERM);
  node.mode = mode & 07777;
  node.changedNs = ++clockNs_;
  return Done{};
}

FileOutcome MemoryFileSystem::ChangeOwner(int fd, uint32_t owner, uint32_t ownerGroup) {
  const auto file = open_.find(fd);
  if (file == open_.end()) return FileErrorFrom(EBADF);
  if (ownerChangeError != 0) return FileErrorFrom(ownerChangeError);
  Node& node = *file->second.node;
  const uint32_t newOwner = owner == kKeepId ? node.owner : owner;
  const uint32_t newGroup = ownerGroup == kKeepId ? node.group : ownerGroup;
  // Besides root, only the owner may change the group, and only to its own.
  if (user != 0 && (node.owner != user || newOwner != node.owner ||
                    (newGroup != node.group && newGroup != group))) {
    return FileErrorFrom(EPERM);
  }
  node.owner = newOwner;
  node.group = newGroup;
  node.changedNs = ++clockNs_;
  return Done{};
}

FileResult<FileSystem::Identity> MemoryFileSystem::IdentityOf(uint32_t of) {
  // Without a list a user's group has the user's own number, except for UserId(): its group is in
  // own_ while another identity is taken on, because `group` then holds the other's. In a list the
  // first group is the main one.
  const auto listed = userGroups.find(of);
  if (listed == userGroups.end() || listed->second.empty()) {
    return Identity{of, of == UserId() ? (own_ ? own_->group : group) : of, {}};
  }
  return Identity{of, listed->second.front(), listed->second};
}

FileOutcome MemoryFileSystem::SwitchIdentity(const Identity* who) {
  if (who == nullptr) {
    if (own_) {
      user = own_->user;
      group = own_->group;
      own_.reset();
    }
    groups_.clear();
    return Done{};
  }
  if (!MaySwitchIdentity()) return FileErrorFrom(EPERM);
  // Saved at the first switch only: going from one user to a second and then back leads to the
  // process's own identity, not to the first user's.
  if (!own_) own_ = Identity{user, group, {}};
  user = who->user;
  group = who->group;
  groups_ = who->groups;
  switchedTo.push_back(who->user);
  return Done{};
}

FileOutcome MemoryFileSystem::Close(int fd) {
  if (open_.erase(fd) == 0) return FileErrorFrom(EBADF);
  return Done{};
}

FileResult<FileStatus> MemoryFileSystem::Stat(const std::string& path) {
  const Found found = Resolve(path, true, true);
  if (found.error != 0) return FileErrorFrom(found.error);
  return StatusOf(*found.node);
}

FileResult<FileStatus> MemoryFileSystem::LinkStat(const std::string& path) {
  const Found found = Resolve(path, false, true);
  if (found.error != 0) return FileErrorFrom(found.error);
  return StatusOf(*found.node);
}

FileResult<std::string> MemoryFileSystem::ReadLink(const std::string& path) {
  const Found found = Resolve(path, false, true);
  if (found.error != 0) return FileErrorFrom(found.error);
  if (found.node->kind != FileKind::SymbolicLink) return FileErrorFrom(EINVAL);
  return found.node->data;
}

FileResult<std::vector<std::string>> MemoryFileSystem::ListDirectory(const std::string& path) {
  const Found found = Resolve(path, true, true);
  if (found.error != 0) return FileErrorFrom(found.error);
  return NamesIn(*found.node);
}

FileResult<std::vector<std::string>> MemoryFileSystem::ListDirectoryAt(int dirFd) {
  const auto file = open_.find(dirFd);
  if (file == open_.end()) return FileErrorFrom(EBADF);
  return NamesIn(*file->second.node);
}

FileResult<std::vector<std::string>> MemoryFileSystem::NamesIn(const Node& dir) const {
  using Names = std::vector<std::string>;
  if (dir.kind != FileKind::Directory) return FileErrorFrom(ENOTDIR);
  // Read permission is checked at the listing, for the user of that moment; opening the directory
  // does not ask for it.
  if (!Allowed(dir, kRead)) return FileErrorFrom(EACCES);
  Names names;
  // Not in byte order, as a real directory need not be.
  for (const auto& [name, node] : dir.entries) names.insert(names.begin(), name);
  return names;
}

FileOutcome MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
  const Found source = Resolve(from, false, true);
  if (source.error != 0) return FileErrorFrom(source.error);
  const Found target = Resolve(to, false, true);
  if (!target.parent) return FileErrorFrom(target.error);
  if (!Allowed(*source.parent, kWrite | kSearch) || !Allowed(*target.parent, kWrite | kSearch)) {
    return FileErrorFrom(EACCES);
  }
  if (target.node && target.node->kind == FileKind::Directory && source.node->kind != FileKind::Directory) {
    return FileErrorFrom(EISDIR);
  }
  const std::shared_ptr<Node> node = source.node;
  // The old entry goes before the new one is made: the other way round, renaming a file to its own
  // name would delete it.
  source.parent->entries.erase(source.name);
  target.parent->entries[target.name] = node;
  Touch(*source.parent);
  Touch(*target.parent);
  node->changedNs = ++clockNs_;
  return Done{};
}

FileOutcome MemoryFileSystem::Unlink(const std::string& path) {
  const Found found = Resolve(path, false, true);
  if (found.error != 0) return FileErrorFrom(found.error);
  if (found.node->kind == FileKind::Directory) return FileErrorFrom(EISDIR);
  if (!Allowed(*found.parent, kWrite | kSearch)) return FileErrorFrom(EACCES);
  // This drops one name; the node lives on under other names and in open descriptors.
  found.parent->entries.erase(found.name);
  Touch(*found.parent);
  return Done{};
}

// Unlike Resolve(), gives a missing name as no node with error 0, so each caller decides whether
// that is a failure. A link is given as itself.
MemoryFileSystem::AtEntry MemoryFileSystem::EntryAt(int dirFd, const std::string& name) const {
  AtEntry at;
  const auto file = open_.find(dirFd);
  if (file == open_.end()) {
    at.error = EBADF;
    return at;
  }
  if (file->second.node->kind != FileKind::Directory) {
    at.error = ENOTDIR;
    return at;
  }
  at.dir = file->second.node;
  // The name must be one plain component: "a/b" splits in two, and "a/" gives "a", which is not
  // the name asked for.
  if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos ||
      Components(name).size() != 1 || Components(name).front() != name) {
    at.error = ENOENT;
    return at;
  }
  if (!Allowed(*at.dir, kSearch)) {
    at.error = EACCES;
    return at;
  }
  at.name = EntryName(*at.dir, name);
  const auto entry = at.dir->entries.find(at.name);
  if (entry != at.dir->entries.end()) at.node = entry->second;
  return at;
}

// In a directory with the sticky bit (01000), such as one of mode 01777, user 1000 cannot remove
// or replace a file of user 1001 unless the directory belongs to user 1000.
int MemoryFileSystem::MayRemove(const Node& dir, const Node& node) const {
  if (!Allowed(dir, kWrite | kSearch)) return EACCES;
  if ((dir.mode & 01000) != 0 && user != 0 && node.owner != user && dir.owner != user) return EPERM;
  return 0;
}

FileResult<int> MemoryFileSystem::OpenDirectory(const std::string& path) {
  const Found found = Resolve(path, true, true);
  if (found.error != 0) return FileErrorFrom(found.error);
  if (found.node->kind != FileKind::Directory) return FileErrorFrom(ENOTDIR);
  const int fd = nextFd_++;
  open_[fd] = OpenFile{found.node, false};
  return fd;
}

FileResult<int> MemoryFileSystem::OpenDirectoryAt(int dirFd, const std::string& name) {
  const AtEntry at = EntryAt(dirFd, name);
  if (at.error != 0) return FileErrorFrom(at.error);
  if (!at.node) return FileErrorFrom(ENOENT);
  // This comes before the check for a directory, so that a link gives ELOOP and not ENOTDIR,
  // wherever it leads.
  if (at.node->kind == FileKind::SymbolicLink) return FileErrorFrom(ELOOP);
  if (at.node->kind != FileKind::Directory) return FileErrorFrom(ENOTDIR);
  const int fd = nextFd_++;
  open_[fd] = OpenFile{at.node, false};
  return fd;
}

FileResult<int> MemoryFileSystem::OpenAt(int dirFd, const std::string& name, bool write) {
  const AtEntry at = EntryAt(dirFd, name);
  if (at.error != 0) return FileErrorFrom(at.error);
  if (!at.node) return FileErrorFrom(ENOENT);
  const Node& node = *at.node;
  // A link in the last place is refused, where Open() follows it.
  if (node.kind == FileKind::SymbolicLink) return FileErrorFrom(ELOOP);
  if (write && node.kind == FileKind::Directory) return FileErrorFrom(EISDIR);
  if (write && node.kind == FileKind::Other) return FileErrorFrom(ENXIO);
  if (!Allowed(node, kRead | (write ? kWrite : 0))) return FileErrorFrom(EACCES);
  const int fd = nextFd_++;
  open_[fd] = OpenFile{at.node, write};
  return fd;
}

FileResult<int> MemoryFileSystem::CreateExclusiveAt(int dirFd, const std::string& name, uint32_t mode) {
  const AtEntry at = EntryAt(dirFd, name);
  if (at.error != 0) return FileErrorFrom(at.error);
  if (at.node) return FileErrorFrom(EEXIST);
  if (!Allowed(*at.dir, kWrite | kSearch)) return FileErrorFrom(EACCES);
  std::shared_ptr<Node> node = MakeNode(FileKind::Regular, mode & ~umask);
  at.dir->entries[at.name] = node;
  Touch(*at.dir);
  const int fd = nextFd_++;
  open_[fd] = OpenFile{node, true};
  return fd;
}

FileResult<FileStatus> MemoryFileSystem::LinkStatAt(int dirFd, const std::string& name) {
  const AtEntry at = EntryAt(dirFd, name);
  if (at.error != 0) return FileErrorFrom(at.error);
  if (!at.node) return FileErrorFrom(ENOENT);
  return StatusOf(*at.node);
}

FileResult<std::string> MemoryFileSystem::ReadLinkAt(int dirFd, const std::string& name) {
  const AtEntry at = EntryAt(dirFd, name);
  if (at.error != 0) return FileErrorFrom(at.error);
  if (!at.node) return FileErrorFrom(ENOENT);
  if (at.node->kind != FileKind::SymbolicLink) return FileErrorFrom(EINVAL);
  return at.node->data;
}

FileOutcome MemoryFileSystem::RenameAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  const AtEntry source = EntryAt(fromDir, from);
  if (source.error != 0) return FileErrorFrom(source.error);
  if (!source.node) return FileErrorFrom(ENOENT);
  const AtEntry target = EntryAt(toDir, to);
  if (target.error != 0) return FileErrorFrom(target.error);
  if (target.node == source.node) return Done{};  // two names of one file: nothing happens
  // Moving a name takes it out of its directory and so needs the right to remove it; a file being
  // replaced needs the same in the target's directory.
  if (const int error = MayRemove(*source.dir, *source.node)) return FileErrorFrom(error);
  if (target.node) {
    if (const int error = MayRemove(*target.dir, *target.node)) return FileErrorFrom(error);
    if (target.node->kind == FileKind::Directory && source.node->kind != FileKind::Directory) {
      return FileErrorFrom(EISDIR);
    }
  } else if (!Allowed(*target.dir, kWrite | kSearch)) {
    return FileErrorFrom(EACCES);
  }
  source.dir->entries.erase(source.name);
  target.dir->entries[target.name] = source.node;
  Touch(*source.dir);
  Touch(*target.dir);
  source.node->changedNs = ++clockNs_;
  return Done{};
}

FileOutcome MemoryFileSystem::LinkAt(int fromDir, const std::string& from, int toDir, const std::string& to) {
  const AtEntry source = EntryAt(fromDir, from);
  if (source.error != 0) return FileErrorFrom(source.error);
  if (!source.node) return FileErrorFrom(ENOENT);
  const AtEntry target = EntryAt(toDir, to);
  if (target.error != 0) return FileErrorFrom(target.error);
  if (target.node) return FileErrorFrom(EEXIST);
  // This comes after the lookups, so a missing source or a taken name is reported first.
  if (linkError != 0) return FileErrorFrom(linkError);
  if (source.node->kind == FileKind::Directory) return FileErrorFrom(EPERM);
  if (!Allowed(*target.dir, kWrite | kSearch)) return FileErrorFrom(EACCES);
  target.dir->entries[target.name] = source.node;
  Touch(*target.dir);
  source.node->changedNs = ++clockNs_;
  return Done{};
}

FileOutcome MemoryFileSystem::UnlinkAt(int dirFd, const std::string& name) {
  const AtEntry at = EntryAt(dirFd, name);
  if (at.error != 0) return FileErrorFrom(at.error);
  if (!at.node) return FileErrorFrom(ENOENT);
  if (at.node->kind == FileKind::Directory) return FileErrorFrom(EISDIR);
  if (const int error = MayRemove(*at.dir, *at.node)) return FileErrorFrom(error);
  at.dir->entries.erase(at.name);
  Touch(*at.dir);
  return Done{};
}

FileOutcome MemoryFileSystem::Lock(int fd, LockKind kind, bool wait) {
  const auto file = open_.find(fd);
  if (file == open_.end()) return FileErrorFrom(EBADF);
  // A lock is 0 for none, 1 for shared and 2 for exclusive. It belongs to the descriptor, as with
  // flock(): closing gives it up, and two descriptors on one file can stand in each other's way
  // within one process.
  const int want = kind == LockKind::Exclusive ? 2 : 1;
  for (const auto& [other, open] : open_) {
    if (other == fd || open.node != file->second.node || open.lock == 0) continue;
    // Two shared locks go together, an exclusive one goes with no other. The call does not block:
    // a wait gives EDEADLK at once, and a refused descriptor keeps the lock it had.
    if (want == 2 || open.lock == 2) return FileErrorFrom(wait ? EDEADLK : EWOULDBLOCK);
  }
  file->second.lock = want;
  return Done{};
}


// The calling process counts as running without being listed in runningProcesses.
bool MemoryFileSystem::ProcessExists(int pid) { return pid == getpid() || runningProcesses.count(pid) != 0; }

}  // namespace welkor::testing
