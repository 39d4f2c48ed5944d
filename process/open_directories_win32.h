#pragma once
// Windows has no calls relative to an open directory (openat and its
// kin): the file system keeps the full path of each directory it opens
// (FileSystem::OpenDirectory) and joins the names to it. The table is
// here, below the file system, so that the console's control handler can
// remove a file relative to a directory too.

#include <optional>
#include <string>

namespace welkor {

// Remembers that descriptor `fd` is the directory at full host path `path`.
void RememberOpenDirectory(int fd, const std::string& path);
// Forgets descriptor `fd` (closed).
void ForgetOpenDirectory(int fd);
// The full host path of the open directory `fd`; nothing for another
// descriptor.
std::optional<std::string> OpenDirectoryPath(int fd);

}  // namespace welkor
