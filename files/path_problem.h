#pragma once
// Why a file could not be opened, told with the host paths involved, for the
// message that follows a refusal. Each call looks at the file system afresh
// (the failure may have passed meanwhile) and changes nothing.

#include <optional>
#include <string>
#include <string_view>

#include "files/name_cache.h"

namespace welkor {

// Why the file that `dosPath` names cannot be opened for reading, e.g.
// "/srv/fido/ALLFIX does not exist", "/srv/fido/allfix holds no file of that
// name", "/srv/fido/allfix/STATFILE.IDX is a directory",
// "/srv/fido/allfix/STATFILE.IDX: Permission denied".
std::string WhyNotReadable(NameCache& names, std::string_view dosPath);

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
