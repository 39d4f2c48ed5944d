#include "files/name_cache.h"

#include <algorithm>
#include <cerrno>

#include "files/dos_path.h"
#include "process/process.h"
#include "textutil/strings.h"

namespace welkor {
namespace {

// A change made soon after another may carry the same time stamp: the
// system's clock for file time stamps moves in steps of a few milliseconds,
// and some file systems keep whole (even) seconds only. A listing taken
// within this margin of its directory's time stamp is not trusted.
constexpr int64_t kFineStampMargin = 100'000'000;      // nanoseconds
constexpr int64_t kCoarseStampMargin = 3'000'000'000;  // stamps without a fraction

bool Recent(int64_t stampNs) {
  const int64_t nowNs = WallClockNs();
  const int64_t margin = stampNs % 1'000'000'000 == 0 ? kCoarseStampMargin : kFineStampMargin;
  return stampNs >= nowNs - margin;
}

bool SameDirectory(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.inode == b.inode && a.modifiedNs == b.modifiedNs &&
         a.changedNs == b.changedNs;
}

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

}  // namespace

void NameCache::Clear() {
  listings_.clear();
  directories_.clear();
}

NameCache::ListingLookup NameCache::ReadListing(const std::string& dir, const FileStatus& status) {
  Listing listing;
  listing.status = status;
  IoResult<std::vector<std::string>> names = ListRetrying(fs_, dir);
  if (names.ok()) {
    std::sort(names.value.begin(), names.value.end());
    for (std::string& name : names.value) {
      listing.byFoldedName.emplace(UpperCopy(name), name);
      listing.names.insert(std::move(name));
    }
    listing.readable = true;
  } else if (names.error != EACCES && names.error != EPERM) {
    // Gone since its status was read, or the host failed.
    return {nullptr, MeansAbsent(names.error) ? 0 : names.error};
  }
  // A change to the names always sets the modification time to the clock, so
  // only a recent one could be met again by a further change.
  listing.racy = !listing.readable || Recent(listing.status.modifiedNs);
  if (listings_.size() >= kMaxEntries) Clear();
  Listing& kept = listings_[dir];
  kept = std::move(listing);
  return {&kept, 0};
}

// The listing of host directory `dir`, read again when it changed. The
// status is read before the names, so a change between the two only makes
// the next use read them again.
NameCache::ListingLookup NameCache::CurrentListing(const std::string& dir) {
  const IoResult<FileStatus> status = StatRetrying(fs_, dir);
  if (!status.ok() || status.value.kind != FileKind::Directory) {
    listings_.erase(dir);
    return {nullptr, status.ok() || MeansAbsent(status.error) ? 0 : status.error};
  }
  const auto cached = listings_.find(dir);
  if (cached != listings_.end() && !cached->second.racy && SameDirectory(cached->second.status, status.value)) {
    return {&cached->second, 0};
  }
  return ReadListing(dir, status.value);
}

NameCache::NameLookup NameCache::FindName(const Listing& listing, const std::string& dir,
                                          std::string_view name) {
  if (IsDotName(name)) return {std::string(name), 0};
  if (listing.readable) {
    const std::string key(name);
    if (listing.names.count(key) != 0) return {key, 0};
    const auto found = listing.byFoldedName.find(UpperCopy(name));
    if (found != listing.byFoldedName.end()) return {found->second, 0};
    return {};
  }
  const IoResult<FileStatus> status = LinkStatRetrying(fs_, JoinPath(fs_.Syntax(), dir, name));
  if (status.ok()) return {std::string(name), 0};
  return {"", MeansAbsent(status.error) ? 0 : status.error};
}

// The host directory that the DOS directory `dosDir` names, with its
// listing, when every component of it exists. The directories above are
// not looked at again while the path still leads to a directory.
NameCache::ListingLookup NameCache::ResolveDirectory(std::string_view dosDir, std::string& dir) {
  const std::string key(dosDir);
  const auto cached = directories_.find(key);
  if (cached != directories_.end()) {
    dir = cached->second;
    const ListingLookup lookup = CurrentListing(dir);
    if (lookup.listing != nullptr || lookup.error != 0) return lookup;
    directories_.erase(key);
  }
  const PathSyntax& syntax = fs_.Syntax();
  const DosPath path = SplitDosPath(dosDir, syntax);
  dir = HostStart(syntax, path);
  for (std::string_view component : path.components) {
    const ListingLookup lookup = CurrentListing(dir);
    if (lookup.listing == nullptr) return lookup;
    const NameLookup name = FindName(*lookup.listing, dir, component);
    if (name.name.empty()) return {nullptr, name.error};
    dir = JoinPath(syntax, dir, name.name);
  }
  const ListingLookup lookup = CurrentListing(dir);
  if (lookup.listing != nullptr) {
    if (directories_.size() >= kMaxEntries) Clear();
    directories_.emplace(key, dir);
  }
  return lookup;
}

FileResult<FoundFile> NameCache::Find(std::string_view dosPath) {
  const FileError absent{FileErrorKind::NotFound, ENOENT};
  if (dosPath.find('\0') != std::string_view::npos) return absent;
  const DosFileName parts = SplitFileName(dosPath);
  if (parts.name.empty()) return absent;

  FoundFile found;
  const ListingLookup directory = ResolveDirectory(parts.directory, found.dir);
  if (directory.error != 0) return FileError{FileErrorKind::IoError, directory.error};
  if (directory.listing == nullptr) return absent;
  const NameLookup onDisk = FindName(*directory.listing, found.dir, parts.name);
  if (onDisk.error != 0) return FileError{FileErrorKind::IoError, onDisk.error};
  found.name = std::string(parts.name);
  found.exists = !onDisk.name.empty();
  found.hostPath = JoinPath(fs_.Syntax(), found.dir, found.exists ? onDisk.name : found.name);
  return found;
}

std::string NameCache::HostPath(std::string_view dosPath) {
  const PathSyntax& syntax = fs_.Syntax();
  const DosPath path = SplitDosPath(dosPath, syntax);
  std::string dir = HostStart(syntax, path);
  std::size_t found = 0;
  if (dosPath.find('\0') == std::string_view::npos) {
    for (; found < path.components.size(); ++found) {
      const ListingLookup lookup = CurrentListing(dir);
      if (lookup.listing == nullptr) break;
      const NameLookup name = FindName(*lookup.listing, dir, path.components[found]);
      if (name.name.empty()) break;
      dir = JoinPath(syntax, dir, name.name);
    }
  }
  for (std::size_t i = found; i < path.components.size(); ++i) dir = JoinPath(syntax, dir, path.components[i]);
  if (dir == ".") return path.components.empty() ? "" : ".";
  if (path.trailingSeparator && !IsSeparator(syntax, dir.back())) dir += syntax.separator;
  return dir;
}

}  // namespace welkor
