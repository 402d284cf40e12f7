#include <cstdlib>

#include "tests/support/TestSupport.h"

namespace lw::test {

void UnsetEnvironmentVariable(const char* name) {
  // An empty value removes the variable.
  ::_putenv_s(name, "");
}

bool HostNamesMayHoldBackslashes() {
  return false;
}

bool RunBuildMachineProgram(const std::string&, std::string* output, int* exitCode) {
  output->clear();
  *exitCode = -1;
  return false;
}

}  // namespace lw::test
