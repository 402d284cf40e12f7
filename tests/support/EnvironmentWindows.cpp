#include <cstdlib>

#include "tests/support/TestSupport.h"

namespace lw::test {

void UnsetEnvironmentVariable(const char* name) {
  // An empty value removes the variable.
  ::_putenv_s(name, "");
}

}  // namespace lw::test
