// A stand-in for one of the programs in tests of the batch files that call
// them: it takes any arguments, writes nothing and ends with the exit code
// in the environment variable STAND_IN_EXIT (0 without it), as a run that
// was stopped or closed would.
#include <cstdlib>

int main() {
  const char* code = std::getenv("STAND_IN_EXIT");
  return code == nullptr ? 0 : std::atoi(code);
}
