/*
 * Copies strerror's text for the errno value into a string.
 */
#include "process/system_error.h"

#include <cstring>

namespace welkor {

std::string SystemErrorText(int error) { return std::strerror(error); }

}  // namespace welkor
