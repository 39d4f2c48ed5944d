#pragma once
// A directory opened once and shared by what works in it (the lock, the
// reports, their temporary files): it is closed with its last user, and
// every name in it is looked at relative to it, never by its path again.

#include <memory>
#include <string>

#include "files/descriptor.h"
#include "files/entry_control.h"
#include "files/file_system.h"

namespace welkor {

struct OpenDirectory {
  FileSystem* fs = nullptr;
  Descriptor fd;
  std::string path;    // its host path when opened, for messages
  FileStatus status;   // when opened
  IdentityRef actor;   // who the run works as where it reached this directory
  std::string since;  // where it took that identity on (a directory or link), for messages
  bool isRoot = false; // opened as a root ("/"): ".." is itself

  OpenDirectory() = default;
  OpenDirectory(const OpenDirectory&) = delete;
  OpenDirectory& operator=(const OpenDirectory&) = delete;
  ~OpenDirectory() = default;
};
using DirectoryRef = std::shared_ptr<OpenDirectory>;

// Opens the directory that host path `path` names.
FileResult<DirectoryRef> OpenDirectoryAt(FileSystem& fs, const std::string& path);

// Whether `name` in `dirFd` still names the open file `fd` (false: removed
// or replaced), or the failure of the look (IoError). A "no" or a failure
// is looked at twice, so that a passing fault does not count as one.
FileResult<bool> StillNamed(FileSystem& fs, int dirFd, const std::string& name, int fd);

}  // namespace welkor
