#pragma once
// Why one of Allfix's files gave nothing, told with the host paths a sysop
// can look at.

#include <string>
#include <string_view>

#include "files/name_cache.h"

namespace welkor {

// Why Allfix's file `fileName` in the directory `directory` (a DOS path
// ending with "\") gave nothing, when opening it met `met` (absence, a
// refusal or no regular file): "FAREAS.IDX not found in /srv/fido/allfix",
// "/srv/fido/allfix/FAREAS.IDX: Permission denied",
// "/srv/fido/allfix/FAREAS.IDX is a directory". Told from `met` where it
// says enough, so that the words are those of the moment the file was
// missed; otherwise the file is looked at again.
std::string WhyAllfixFileMissing(NameCache& names, std::string_view directory, std::string_view fileName,
                                 const FileError& met);

// The host directory that `directory` (a DOS path ending with "\") names,
// from the root: "/srv/fido/allfix".
std::string HostDirectoryText(NameCache& names, std::string_view directory);

}  // namespace welkor
