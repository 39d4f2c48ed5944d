#include "files/open_directory.h"

namespace welkor {

FileResult<DirectoryRef> OpenDirectoryAt(FileSystem& fs, const std::string& path) {
  const IoResult<int> fd = fs.OpenDirectory(path);
  if (!fd.ok()) return FileErrorFrom(fd.error);
  auto dir = std::make_shared<OpenDirectory>();
  dir->fs = &fs;
  dir->fd = Descriptor(fs, fd.value);
  dir->path = path;
  const IoResult<FileStatus> status = fs.StatOpen(fd.value);
  // An open directory whose status cannot be had is the host failing.
  if (!status.ok()) return FileError{FileErrorKind::IoError, status.error};
  dir->status = status.value;
  return dir;
}

FileResult<bool> StillNamed(FileSystem& fs, int dirFd, const std::string& name, int fd) {
  int error = 0;
  for (int look = 0; look < 2; ++look) {
    const IoResult<FileStatus> held = fs.StatOpen(fd);
    const IoResult<FileStatus> named = fs.LinkStatAt(dirFd, name);
    if (held.ok() && named.ok() && SameFile(held.value, named.value)) return true;
    error = !held.ok() ? held.error : (named.ok() || named.error == ENOENT) ? 0 : named.error;
  }
  if (error != 0) return FileError{FileErrorKind::IoError, error};
  return false;
}

}  // namespace welkor
