/*
 * Opens a directory as a shared handle and tells whether a name still leads to an open file. The
 * handle only points to its FileSystem, which must outlive it.
 */
#include "files/open_directory.h"

namespace welkor {

FileResult<DirectoryRef> OpenDirectoryAt(FileSystem& fs, const std::string& path) {
  const FileResult<int> fd = fs.OpenDirectory(path);
  if (!fd) return fd.error();
  auto dir = std::make_shared<OpenDirectory>();
  dir->fs = &fs;
  dir->fd = Descriptor(fs, *fd);
  dir->path = path;
  const FileResult<FileStatus> status = fs.StatOpen(*fd);
  // An open directory whose status cannot be had is the host failing.
  if (!status) return FileError{FileErrorKind::IoError, status.error().code};
  dir->status = *status;
  return dir;
}

FileResult<bool> StillNamed(FileSystem& fs, int dirFd, const std::string& name, int fd) {
  int error = 0;
  for (int look = 0; look < 2; ++look) {
    const FileResult<FileStatus> held = fs.StatOpen(fd);
    const FileResult<FileStatus> named = fs.LinkStatAt(dirFd, name);
    if (held && named && SameFile(*held, *named)) return true;
    // 0 means a plain no: another file has the name, or ENOENT. The second look overwrites the
    // first, so it alone decides between false and IoError.
    error = !held ? held.error().code : (named || named.error().code == ENOENT) ? 0 : named.error().code;
  }
  if (error != 0) return FileError{FileErrorKind::IoError, error};
  return false;
}

}  // namespace welkor
