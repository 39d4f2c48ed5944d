/*
 * Hands the errno value straight to SystemErrorText; cache and path go unused.
 */
#include "run/read_failure_reason.h"

#include "process/system_error.h"

namespace welkor {

std::string ReadFailureReason(NameCache&, std::string_view, int error) { return SystemErrorText(error); }

}  // namespace welkor
