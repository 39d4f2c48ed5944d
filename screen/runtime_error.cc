/*
 * Maps host errno values to DOS error codes and reports a fatal error by its number.
 */
#include "screen/runtime_error.h"

#include <cerrno>
#include <string>

#include "screen/toolkit.h"

namespace welkor {

int DosErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
      return kDosTooManyOpenFiles;
    default:
      return kDosAccessDenied;
  }
}

Stop RuntimeError(Toolkit& toolkit, int errorNumber) {
  Console& console = toolkit.machine.console;
  // In column 1 the line is free; anywhere else a line break keeps the message apart from earlier
  // text.
  if (WhereX(console) != 1) ConsoleWriteLn(console);
  ConsoleWrite(console, "Runtime error " + std::to_string(errorNumber));
  RefreshDisplay(toolkit.machine);
  // This only describes the end; the caller has to act on it.
  return Stop{errorNumber};
}

}  // namespace welkor
