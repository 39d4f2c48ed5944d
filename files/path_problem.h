#pragma once
// Why a file could not be opened, told with the host paths involved, for the
// message that follows a refusal. The texts that a failure tells itself
// (FileError::detail) are made by the four declared first and by
// WhyNotReadable: ShownHostPath looks up only the spelling of the names on
// the way, the others look at nothing. WhyUnsafeToRead and WhyNotWritable
// look at the file system afresh (the failure may have passed meanwhile)
// and change nothing; they are for failures that did not tell their
// reason.

#include <optional>
#include <string>
#include <string_view>

#include "files/file_system.h"
#include "files/name_cache.h"

namespace welkor {

// The host path of `dosPath` as the messages below name it: from the root,
// since a message may be read far from the directory the program ran in.
std::string ShownHostPath(NameCache& names, std::string_view dosPath);

// What a file that `path` names and that exists as `kind` is, when it is
// not a regular file: "PATH is a directory", "PATH is not a regular file";
// the empty text for a regular file. "PATH is read-only".
std::string NotAFileText(const std::string& path, FileKind kind);
std::string ReadOnlyText(const std::string& path);
// "DIRECTORY holds no file of that name", for the file `dosPath` names.
std::string NoSuchNameText(NameCache& names, std::string_view dosPath);

// Why the file that `dosPath` names could not be opened for reading, from
// the failure `met` alone: its detail, as the lookup, the walk or the open
// gathered it when it failed ("/srv/fido/ALLFIX does not exist",
// "/srv/fido/allfix holds no file of that name",
// "/srv/fido/allfix/STATFILE.IDX is a directory",
// "/srv/fido/allfix/STATFILE.IDX: Permission denied"), else the file's
// path and the system's words for its errno value.
std::string WhyNotReadable(NameCache& names, std::string_view dosPath, const FileError& met);

// Why the safe-path rule (safe_path.h) does not let a run read the file
// that `dosPath` names, or nothing when it does: a link on the way, e.g.
// "/srv/allfix/GRPFILE.IDX is a symbolic link of nobody (65534) that leads
// to /root/secret/passwd, which belongs to root (0): not followed", or a
// second name of a file its maker may not have been able to read,
// "/srv/allfix/SETUP.FIX is one of 2 names of a file of root (0) that not
// everyone may read, in a directory that others may write: not read".
std::optional<std::string> WhyUnsafeToRead(NameCache& names, std::string_view dosPath);

// Why the file that `dosPath` names cannot be created or replaced, e.g.
// "/srv/stats does not exist", "/srv/stats/F0000005.TXT is read-only",
// "/srv/stats/F0000005.TXT is a symbolic link of another user",
// "/tmp/stats/F0000005.TXT belongs to another user, in a directory that
// others may write",
// "/srv/stats: Permission denied",
// "/srv/stats/.welkor.lock is held by another run, which has not let go of
// it in 10 minutes" (`failure` ETIMEDOUT), or "writing into /srv/stats
// failed" when nothing stands in the way now (a full disk, say). `failure` is the errno
// value the attempt met, when known: one that is the host's own (too many
// open files, an I/O error) rather than the name's is given as it is,
// "/srv/stats/F0000005.TXT: Too many open files". The errno texts are the
// system's own words (system_error.h: on Windows its message for the
// Windows error behind the value), and on Windows a file held open by
// another program is named, the lock of the reports when it is the one
// (write_failure.h). `placingError` is what the step that put the written
// report in place met, told on Windows when nothing else explains it.
std::string WhyNotWritable(NameCache& names, std::string_view dosPath, int failure = 0, int placingError = 0);

}  // namespace welkor
