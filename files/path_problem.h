#pragma once
// Why a file could not be opened, told with the host paths involved, for the
// message that follows a refusal. Each call looks at the file system afresh
// (the failure may have passed meanwhile) and changes nothing.

#include <string>
#include <string_view>

#include "files/name_cache.h"

namespace welkor {

// Why the file that `dosPath` names cannot be opened for reading, e.g.
// "/srv/fido/ALLFIX does not exist", "/srv/fido/allfix holds no file of that
// name", "/srv/fido/allfix/STATFILE.IDX is a directory",
// "/srv/fido/allfix/STATFILE.IDX: Permission denied".
std::string WhyNotReadable(NameCache& names, std::string_view dosPath);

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
// "/srv/stats/F0000005.TXT: Too many open files".
std::string WhyNotWritable(NameCache& names, std::string_view dosPath, int failure = 0);

}  // namespace welkor
