#include "files/safe_path.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <vector>

#include "files/open_directory.h"
#include "process/process.h"
#include "process/system_error.h"

namespace welkor {

// What the walk keeps for a run: the way to the current directory, opened
// once, and the identities of the users it worked as.
struct WalkStart {
  bool made = false;
  Way way;
  DirectoryRef current;    // the current directory, opened once
  IdentityRef actor;       // who the run works as in the current directory
  std::string since;       // where it took that identity on
  std::optional<FileError> refused;  // the way there was refused by the rule
  std::optional<FileError> unopened;  // the current directory could not be opened
  Identity self;           // the process's own
  std::map<uint32_t, IdentityRef> identities;
};

namespace {

// Symbolic links followed on the way of one path, as the host allows.
constexpr int kMostPathLinks = 40;
// A component found replaced between its look and its opening this many
// times in a row is given up.
constexpr int kMostWalkReplacements = 3;
// The current directory found elsewhere than its path said this many times
// in a row stands alone.
constexpr int kMostCurrentDirectoryLooks = 20;

struct Walk {
  FileSystem& fs;
  WalkStart& start;
  bool maySwitch = false;
  IdentityRef actor;  // who the walk works as now (null: the process itself)
  std::string since{};  // where it took that identity on
  int linksLeft = kMostPathLinks;
  // Links being followed now (0: the path given), and where in the path
  // given the component being walked ends, so that a failure can be told
  // as the step of that path it met.
  int depth = 0;
  std::size_t stepEnd = 0;
  bool stepNotADirectory = false;  // what the step leads to is no directory
};

// Where a walk ended: the directory it stands in (`name` empty) or the entry
// `name` in it.
struct Reached {
  Way way;
  std::string name;
  bool exists = false;
  FileStatus status;
  IdentityRef actor;
  std::string since{};
};

uint32_t UserOfActor(const Walk& walk, const IdentityRef& who) { return who ? who->user : walk.fs.UserId(); }

// Where the run took on the identity of `who`: where the walk did, or, when
// it is taken on at `path` (a directory's own, or an entry's), there.
std::string SinceFor(const Walk& walk, const std::string& path, const IdentityRef& who) {
  return UserOfActor(walk, who) == UserOfActor(walk, walk.actor) ? walk.since : path;
}

const Identity& ActorOf(const Walk& walk) { return walk.actor ? *walk.actor : walk.start.self; }

FileResult<IdentityRef> IdentityFor(Walk& walk, uint32_t user) {
  if (user == walk.fs.UserId()) return IdentityRef{};
  IdentityRef& known = walk.start.identities[user];
  if (!known) {
    FileResult<Identity> identity = walk.fs.IdentityOf(user);
    if (!identity) return identity.error();
    known = std::make_shared<const Identity>(std::move(*identity));
  }
  return known;
}

std::string PathOf(const PathSyntax& syntax, const Way& way, const std::string& name) {
  const std::string& dir = way.back()->path;
  return name.empty() ? dir : JoinPath(syntax, dir, name);
}

FileError Refusal(std::string detail) { return FileError{FileErrorKind::Unsafe, EACCES, std::move(detail)}; }

// Why the rule refuses `entry` of status `status` in `dir`.
std::string RefusalText(const std::string& entry, const FileStatus& status, const OpenDirectory& dir) {
  const std::string what = status.kind == FileKind::Directory      ? "a directory"
                           : status.kind == FileKind::SymbolicLink ? "a symbolic link"
                           : status.kind == FileKind::Regular      ? "a file"
                                                                   : "a special file";
  std::string text = entry + " is " + what + " of " + OwnerText(status.owner) + " in " + dir.path +
                     ", which belongs to " + OwnerText(dir.status.owner);
  if (WritersOf(dir.status) != DirectoryWriters::OwnerOnly) {
    text += " and which " + OtherWritersText(dir.status, dir.fs->WritersByAcl(dir.fd)) + " may also write";
  }
  return text + ": not used";
}

std::string LinkRefusalText(const std::string& link, uint32_t owner, const std::string& leadsTo, uint32_t endOwner) {
  return link + " is a symbolic link of " + OwnerText(owner) + " that leads to " + leadsTo + ", which belongs to " +
         OwnerText(endOwner) + ": not followed";
}

FileResult<DirectoryRef> OpenTop(FileSystem& fs, const std::string& root) {
  FileResult<DirectoryRef> top = OpenDirectoryAt(fs, root);
  if (top) (*top)->isRoot = true;
  return top;
}

FileResult<Reached> Follow(Walk& walk, Way way, std::string_view path);

struct NotBroughtBy {
  bool yes = false;
};

// Whether the directory `entry` of the private directory `dir` cannot have
// been brought there by the user who controls `dir`: it belongs to another
// user, and the controller may not write it, which moving a directory into
// another one takes. Root, or its own owner, put it there; it is then
// judged as the directory that holds it was reached, not as the user who
// controls its name.
FileResult<NotBroughtBy> PlacedBeforeItsController(Walk& walk, const OpenDirectory& dir, const FileStatus& entry) {
  if (entry.kind != FileKind::Directory || WritersOf(dir.status) != DirectoryWriters::OwnerOnly) return NotBroughtBy{};
  const uint32_t controller = dir.status.owner;
  if (controller == 0 || entry.owner == controller) return NotBroughtBy{};
  FileResult<IdentityRef> identity = IdentityFor(walk, controller);
  if (!identity) return identity.error();
  const Identity& who = *identity ? **identity : walk.start.self;
  return NotBroughtBy{!MayWriteDirectory(who, entry)};
}

// The symbolic link `part` in the last directory of `way`, judged as
// `verdict` and `actor` say from a look at it: opened once, judged again
// from that descriptor, and followed as the user it was taken for.
FileResult<Reached> ThroughLink(Walk& walk, const Way& way, const std::string& part, const Verdict& verdict,
                                const IdentityRef& actor, bool last, bool* replaced) {
  FileSystem& fs = walk.fs;
  const OpenDirectory& here = *way.back();
  const std::string path = JoinPath(fs.Syntax(), here.path, part);
  if (--walk.linksLeft < 0) return FileErrorFrom(ELOOP);
  FileResult<FileSystem::LinkEntry> link = FileErrorFrom(0);
  {
    const ActingAs as(fs, actor);
    if (!as.ok()) return as.Failure(path);
    link = fs.ReadLinkEntryAt(here.fd, part);
  }
  if (link.error().code == EINVAL || link.error().code == ENOENT) {  // no longer a link: looked at again
    *replaced = true;
    return FileErrorFrom(EAGAIN);
  }
  if (!link) return FailureAs(fs, actor, link.error().code, path);
  const Verdict again = Judge(ActorOf(walk), walk.maySwitch, here.status, link->status);
  if (!again.taken) return Refusal(RefusalText(path, link->status, here));
  if (again.actAs != verdict.actAs || again.leadsOnlyToOwnOf != verdict.leadsOnlyToOwnOf) {
    *replaced = true;
    return FileErrorFrom(EAGAIN);
  }
  if (link->target.empty()) return FileErrorFrom(ENOENT);
  if (UserOfActor(walk, actor) != UserOfActor(walk, walk.actor)) walk.since = path;
  walk.actor = actor;
  ++walk.depth;
  FileResult<Reached> end = Follow(walk, way, link->target);
  --walk.depth;
  if (!end && end.error().kind == FileErrorKind::Unsafe) {
    FileError refused = end.error();
    refused.detail = path + " is a symbolic link of " + OwnerText(link->status.owner) + " that leads to " +
                     link->target + "; " + refused.detail;
    return refused;
  }
  if (!end) return end.error();
  if (verdict.leadsOnlyToOwnOf && end->exists && end->status.owner != *verdict.leadsOnlyToOwnOf) {
    return Refusal(LinkRefusalText(path, link->status.owner, PathOf(fs.Syntax(), end->way, end->name),
                                   end->status.owner));
  }
  if (!last && !end->exists) return FileErrorFrom(ENOENT);
  return end;
}

// Walks `path` from the last directory of `way` (from its root, when it has
// one), each component looked at in the directory opened before it.
FileResult<Reached> Follow(Walk& walk, Way way, std::string_view path) {
  FileSystem& fs = walk.fs;
  const PathSyntax& syntax = fs.Syntax();
  const std::size_t root = RootLength(syntax, path);
  const std::vector<std::string_view> parts = ComponentsOf(syntax, path, root);
  if (root > 0) {
    FileResult<DirectoryRef> top = OpenTop(fs, std::string(path.substr(0, root)));
    if (!top) return top.error();
    (*top)->actor = walk.actor;
    (*top)->since = walk.since;
    way = {*top};
  }
  int replacements = 0;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    const std::string part(parts[i]);
    if (walk.depth == 0) {
      walk.stepEnd = static_cast<std::size_t>(parts[i].data() + parts[i].size() - path.data());
      walk.stepNotADirectory = false;
    }
    if (part == ".") continue;
    if (part == "..") {
      if (way.size() > 1) {
        way.pop_back();
      } else if (!way.back()->isRoot) {
        return Refusal("the directory above " + way.back()->path +
                       ", the current directory, was not reached from the root (moved meanwhile?): not followed");
      }
      continue;
    }
    const DirectoryRef here = way.back();
    const std::string entryPath = JoinPath(syntax, here->path, part);
    const Identity& actor = ActorOf(walk);
    FileResult<IdentityRef> worker = IdentityFor(walk, WorkerIn(actor, walk.maySwitch, here->status));
    if (!worker) return worker.error();
    FileResult<FileStatus> entry = FileErrorFrom(0);
    const std::string workerSince = SinceFor(walk, here->path, *worker);
    {
      const ActingAs as(fs, *worker);
      if (!as.ok()) return as.Failure(entryPath);
      entry = fs.LinkStatAt(here->fd, part);
    }
    if (!entry) {
      if (last && entry.error().code == ENOENT) return Reached{std::move(way), part, false, {}, *worker, workerSince};
      return FailureAs(fs, *worker, entry.error().code, entryPath, workerSince);
    }
    const Verdict verdict = Judge(actor, walk.maySwitch, here->status, *entry);
    FileResult<NotBroughtBy> placed = PlacedBeforeItsController(walk, *here, *entry);
    if (!placed) return placed.error();
    if (!verdict.taken && !placed->yes) return Refusal(RefusalText(entryPath, *entry, *here));
    FileResult<IdentityRef> entryActor = placed->yes ? FileResult<IdentityRef>(here->actor)
                                                     : IdentityFor(walk, verdict.actAs);
    if (!entryActor) return entryActor.error();
    // A directory or link that the walk goes on under is where the identity
    // is taken on; for a file, the directory that holds it.
    const bool goesOn = entry->kind == FileKind::Directory || entry->kind == FileKind::SymbolicLink;
    const std::string entrySince =
        placed->yes ? here->since : SinceFor(walk, goesOn ? entryPath : here->path, *entryActor);
    bool replaced = false;
    if (entry->kind == FileKind::SymbolicLink) {
      FileResult<Reached> end = ThroughLink(walk, way, part, verdict, *entryActor, last, &replaced);
      if (replaced && ++replacements < kMostWalkReplacements) {
        --i;
        continue;
      }
      if (!end) return end.error();
      if (last) return end;
      if (end->status.kind != FileKind::Directory || !end->name.empty()) {
        walk.stepNotADirectory = walk.depth == 0 && end->exists;
        return FileErrorFrom(ENOTDIR);
      }
      way = std::move(end->way);
      continue;
    }
    if (entry->kind == FileKind::Directory) {
      FileResult<int> fd = FileErrorFrom(0);
      {
        const ActingAs as(fs, *entryActor);
        if (!as.ok()) return as.Failure(entryPath);
        fd = fs.OpenDirectoryAt(here->fd, part);
      }
      const int failed = fd.error().code;
      if ((failed == ELOOP || failed == ENOTDIR || failed == ENOENT) && ++replacements < kMostWalkReplacements) {
        --i;  // replaced meanwhile: looked at again
        continue;
      }
      if (!fd) return FailureAs(fs, *entryActor, fd.error().code, entryPath, entrySince);
      auto below = std::make_shared<OpenDirectory>();
      below->fs = &fs;
      below->fd = Descriptor(fs, *fd);
      below->path = entryPath;
      below->actor = *entryActor;
      below->since = entrySince;
      const FileResult<FileStatus> opened = fs.StatOpen(*fd);
      if (!opened) return FileError{FileErrorKind::IoError, opened.error().code};
      below->status = *opened;
      if (!SameFile(*opened, *entry)) {
        if (++replacements < kMostWalkReplacements) {
          --i;
          continue;
        }
        return FileErrorFrom(EAGAIN);
      }
      way.push_back(std::move(below));
      walk.actor = *entryActor;
      walk.since = entrySince;
      continue;
    }
    if (!last) {
      walk.stepNotADirectory = walk.depth == 0;
      return FileErrorFrom(ENOTDIR);
    }
    return Reached{std::move(way), part, true, *entry, *entryActor, entrySince};
  }
  const FileStatus status = way.back()->status;
  return Reached{std::move(way), "", true, status, walk.actor, walk.since};
}

// Where host path `path` leads, as the host itself follows links: a
// directory is opened by its path.
FileResult<FollowedPath> FollowByHost(FileSystem& fs, const std::string& path) {
  const FileResult<FileStatus> status = fs.Stat(path);
  if (status.error().code == ENOENT) return FollowedPath{path, false, {}, {}, nullptr, "", nullptr};
  if (!status) return status.error();
  FollowedPath followed{path, true, *status, {}, nullptr, "", nullptr};
  if (status->kind == FileKind::Directory) {
    FileResult<DirectoryRef> dir = OpenDirectoryAt(fs, path);
    if (!dir) return dir.error();
    followed.dir = *dir;
    followed.way = {*dir};
  }
  return followed;
}

// The entry `name` of the open directory `dir` where the host follows links
// itself: a link is followed to the name it gives, in its directory opened
// by path.
FileResult<FollowedPath> EntryByHost(FileSystem& fs, DirectoryRef dir, std::string name) {
  const PathSyntax& syntax = fs.Syntax();
  for (int links = 0; links < kMostPathLinks; ++links) {
    const std::string path = JoinPath(syntax, dir->path, name);
    const FileResult<FileStatus> status = fs.LinkStatAt(dir->fd, name);
    if (status.error().code == ENOENT) return FollowedPath{path, false, {}, {dir}, dir, name, nullptr};
    if (!status) return status.error();
    if (status->kind != FileKind::SymbolicLink) return FollowedPath{path, true, *status, {dir}, dir, name, nullptr};
    const FileResult<std::string> target = fs.ReadLinkAt(dir->fd, name);
    if (!target) return target.error();
    const std::string to = PathFrom(syntax, dir->path, *target);
    const std::string next(BaseNameOf(syntax, to));
    if (next.empty() || next == "." || next == "..") return FileError{FileErrorKind::NotRegularFile, EISDIR};
    FileResult<DirectoryRef> there = OpenDirectoryAt(fs, DirectoryOf(syntax, to));
    if (!there) return there.error();
    dir = *there;
    name = next;
  }
  return FileErrorFrom(ELOOP);
}

WalkStart& StartOf(NameCache& names) {
  std::shared_ptr<WalkStart>& start = names.walkStart();
  if (!start) {
    start = std::make_shared<WalkStart>();
    FileSystem& fs = names.fileSystem();
    const FileResult<Identity> self = fs.IdentityOf(fs.UserId());
    start->self = self ? *self : Identity{fs.UserId(), FileSystem::kNoGroup, {}};
  }
  return *start;
}

// The way from the root to the current directory, opened and judged once
// for the run: the current directory is the one open then, and the way to
// it the one walked then. Where that way cannot be had (a directory above
// may not be searched, the directory was moved meanwhile), the current
// directory stands alone, and nothing above it is reached.
FileResult<Way> CurrentWay(Walk& walk) {
  WalkStart& start = walk.start;
  if (start.refused) return *start.refused;
  if (start.unopened) return *start.unopened;
  if (start.made) {
    walk.actor = start.actor;
    walk.since = start.since;
    return start.way;
  }
  FileSystem& fs = walk.fs;
  FileResult<DirectoryRef> current = start.current ? FileResult<DirectoryRef>(start.current) : OpenDirectoryAt(fs, ".");
  if (!current) {
    start.unopened = current.error();
    return current.error();
  }
  start.current = *current;
  std::string path;
  // A directory moved while its path was looked for is looked for again.
  for (int tries = 0; tries < kMostCurrentDirectoryLooks; ++tries) {
    path = fs.OnHost() ? HostCurrentDirectory() : std::string(1, fs.Syntax().separator);
    if (path.empty() || RootLength(fs.Syntax(), path) == 0) break;
    walk.actor = nullptr;
    walk.since.clear();
    FileResult<Reached> reached = Follow(walk, {}, path);
    if (!reached && reached.error().kind == FileErrorKind::Unsafe) {
      start.refused = reached.error();
      return reached.error();
    }
    if (reached && reached->exists && reached->name.empty() &&
        SameFile(reached->way.back()->status, (*current)->status)) {
      start.way = std::move(reached->way);
      start.actor = walk.actor;
      start.since = walk.since;
      start.made = true;
      return start.way;
    }
  }
  walk.actor = nullptr;
  walk.since.clear();
  // Named as it was last found, for messages.
  (*current)->path = path.empty() ? "." : path;
  start.way = {*current};
  start.actor = nullptr;
  start.made = true;
  return start.way;
}

// A failure of the walk of `path` that says nothing of where it was met
// (a name missing, a file where a directory should be, a refusal of the
// host): told as the step of `path` it met, as the host path from the
// root, "/srv/fido does not exist", "/srv/fido/allfix is not a directory",
// "/srv/fido: Permission denied". A missing last component is left to the
// caller, who knows what it looked for.
FileError TellStep(const Walk& walk, FileError error, std::string_view path) {
  if (error.kind != FileErrorKind::NotFound || !error.detail.empty() || walk.stepEnd == 0) return error;
  const bool last = walk.stepEnd >= path.size() ||
                    ComponentsOf(walk.fs.Syntax(), path.substr(walk.stepEnd), 0).empty();
  if (last && error.code == ENOENT) return error;
  const std::string step = FromCurrentDirectory(walk.fs.Syntax(), HostCurrentDirectory(),
                                                path.substr(0, walk.stepEnd));
  if (walk.stepNotADirectory) {
    error.detail = step + " is not a directory";
  } else if (error.code == ENOENT) {
    error.detail = step + " does not exist";
  } else {
    error.detail = step + ": " + SystemErrorText(error.code);
  }
  return error;
}

FollowedPath Followed(const PathSyntax& syntax, Reached reached) {
  FollowedPath followed;
  followed.path = PathOf(syntax, reached.way, reached.name);
  followed.exists = reached.exists;
  followed.status = reached.status;
  followed.dir = reached.way.back();
  followed.name = std::move(reached.name);
  followed.way = std::move(reached.way);
  followed.actor = std::move(reached.actor);
  followed.since = std::move(reached.since);
  return followed;
}

}  // namespace

FileResult<FollowedPath> FollowSafely(NameCache& names, std::string_view path) {
  FileSystem& fs = names.fileSystem();
  if (path.find('\0') != std::string_view::npos) return FileError{FileErrorKind::NotFound, ENOENT};
  if (!fs.HasOwners()) return FollowByHost(fs, std::string(path));  // the host follows its links itself
  Walk walk{fs, StartOf(names), fs.MaySwitchIdentity(), nullptr};
  Way start;
  if (RootLength(fs.Syntax(), path) == 0) {
    FileResult<Way> current = CurrentWay(walk);
    if (!current) return current.error();
    start = std::move(*current);
    walk.stepEnd = 0;
  }
  FileResult<Reached> reached = Follow(walk, std::move(start), path);
  if (!reached) return TellStep(walk, reached.error(), path);
  return Followed(fs.Syntax(), std::move(*reached));
}

FileResult<FollowedPath> FollowEntry(NameCache& names, const FollowedPath& from, const std::string& name) {
  FileSystem& fs = names.fileSystem();
  if (from.way.empty() || !from.name.empty()) return FileErrorFrom(ENOTDIR);
  if (!fs.HasOwners()) return EntryByHost(fs, from.dir, name);
  Walk walk{fs, StartOf(names), fs.MaySwitchIdentity(), from.actor, from.since};
  FileResult<Reached> reached = Follow(walk, from.way, name);
  if (!reached) return reached.error();
  return Followed(fs.Syntax(), std::move(*reached));
}

FileResult<Way> StartingWay(NameCache& names) {
  FileSystem& fs = names.fileSystem();
  Walk walk{fs, StartOf(names), fs.MaySwitchIdentity(), nullptr};
  FileResult<Way> way = CurrentWay(walk);
  if (!way && walk.start.current) return Way{walk.start.current};
  return way;
}

FileResult<IdentityRef> WorkerOf(NameCache& names, const FollowedPath& dir, std::string* since) {
  FileSystem& fs = names.fileSystem();
  if (!fs.HasOwners() || !dir.dir) return IdentityRef{};
  Walk walk{fs, StartOf(names), fs.MaySwitchIdentity(), dir.actor, dir.since};
  FileResult<IdentityRef> worker = IdentityFor(walk, WorkerIn(ActorOf(walk), walk.maySwitch, dir.dir->status));
  if (worker && since != nullptr) *since = SinceFor(walk, dir.dir->path, *worker);
  return worker;
}

FileError FailureAs(FileSystem& fs, const IdentityRef& actor, int error, const std::string& path,
                    const std::string& since) {
  if (actor && actor->user != fs.UserId() && (error == EACCES || error == EPERM)) {
    return Refusal(path + ": " + std::strerror(error) + " to " + OwnerText(actor->user) + ", as whom the run works " +
                   (since.empty() ? std::string("there") : "from " + since + " on"));
  }
  return FileErrorFrom(error);
}

}  // namespace welkor
