#pragma once
// Finding host files by DOS path (dos_path.h), each component looked up
// without regard to letter case: an exact match wins, otherwise the first
// matching name in byte order, so the lookup is deterministic. Paths are
// handed over whole; there is no length cut.
//
// Looking names up is cheap when the same directories are used again and
// again: the names of a directory are remembered and read again whenever the
// directory has changed (one status call per use tells), so a file that
// appears or goes is seen at the next lookup. A directory whose names may
// not be read finds only the exact spelling.
//
// The cache belongs to whoever owns the run and is handed, with the file
// system it reads, to everything that opens files.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "files/file_system.h"

namespace welkor {

// Where a DOS path to a file leads.
struct FoundFile {
  std::string dir;       // the host directory
  std::string hostPath;  // the file's host path, spelt as on disk when it exists
  std::string name;      // the file name as the DOS path gives it
  bool exists = false;
};

class NameCache {
 public:
  explicit NameCache(FileSystem& fs) : fs_(fs) {}
  NameCache(const NameCache&) = delete;
  NameCache& operator=(const NameCache&) = delete;

  FileSystem& fileSystem() { return fs_; }

  // The file that `dosPath` names, existing or not. NotFound when its
  // directory does not exist or the path names no file (empty, ending with
  // a separator, holding a NUL byte); IoError when a directory on the way
  // could not be read.
  FileResult<FoundFile> Find(std::string_view dosPath);

  // The host path that `dosPath` names: every component that exists is
  // spelt as on disk; the first one that does not (or cannot be looked at),
  // and all after it, stay as given.
  std::string HostPath(std::string_view dosPath);

  // Forgets everything remembered.
  void Clear();

 private:
  struct Listing {
    FileStatus status;  // identity and time stamps when listed
    // Taken so soon after a change that a further change might not show in
    // the time stamps: read again on the next use.
    bool racy = false;
    // False when the names may not be read: then only the exact spelling is
    // found.
    bool readable = false;
    std::unordered_set<std::string> names;
    std::unordered_map<std::string, std::string> byFoldedName;  // the first in byte order
  };
  // A listing, or nullptr with 0 (not a directory) or an errno value.
  struct ListingLookup {
    const Listing* listing = nullptr;
    int error = 0;
  };
  // The spelling on disk, "" when absent, or an errno value.
  struct NameLookup {
    std::string name;
    int error = 0;
  };

  ListingLookup CurrentListing(const std::string& dir);
  ListingLookup ReadListing(const std::string& dir, const FileStatus& status);
  ListingLookup ResolveDirectory(std::string_view dosDir, std::string& dir);
  NameLookup FindName(const Listing& listing, const std::string& dir, std::string_view name);

  static constexpr std::size_t kMaxEntries = 256;
  FileSystem& fs_;
  std::unordered_map<std::string, Listing> listings_;
  std::unordered_map<std::string, std::string> directories_;  // DOS directory -> host directory
};

}  // namespace welkor
