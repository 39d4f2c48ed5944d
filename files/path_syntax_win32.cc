/*
 * Makes the Windows path syntax the host's, handing out a reference, not a copy.
 */
#include "files/path_syntax.h"

namespace welkor {

const PathSyntax& HostPathSyntax() { return kWindowsPaths; }

}  // namespace welkor
