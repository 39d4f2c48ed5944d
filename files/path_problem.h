#pragma once
// Why a file could not be opened, told with the host paths involved, for the
// message that follows a refusal. The texts that a failure tells itself
// (FileError::detail) are made by these: ShownHostPath looks up only the
// spelling of the names on the way, the others look at nothing but the
// failure.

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

// Why the report at host path `path` (as ShownHostPath names it, spelt as
// `syntax` says) could not
// be created or replaced when an attempt met `failure`, from that alone:
// one that is the host's own (too many open files, an I/O error, a full
// disk) rather than the name's is given as it is,
// "/srv/stats/F0000005.TXT: Too many open files"; a refused permission
// where a file was made in the report's own directory, on a file system
// whose permissions say who may write a directory (`inDirectory`), is that
// directory's, "/srv/stats: Permission denied"; else "writing into
// /srv/stats failed". The errno texts are the system's own words
// (system_error.h: on Windows its message for the Windows error behind the
// value), and on Windows a file held open by another program is named
// (write_failure.h). `placingError` is what the step that put the written
// report in place met, told on Windows when nothing else explains it.
std::string WriteFailureText(const PathSyntax& syntax, const std::string& path, int failure, bool inDirectory,
                             int placingError = 0);

// Why the report that `dosPath` names could not be written, from the
// failure `met` alone: its detail, as the step that failed gathered it
// ("/srv/stats does not exist", "/srv/stats/F0000005.TXT is read-only",
// "/srv/stats/F0000005.TXT is a symbolic link of another user...",
// "/srv/stats/.welkor.lock is held by another run..."), else
// WriteFailureText of its errno value.
std::string WhyNotWritable(NameCache& names, std::string_view dosPath, const FileError& met, int placingError = 0);

}  // namespace welkor
