#include <cstdlib>

#include "tests/support/TestSupport.h"

namespace lw::test {

void UnsetEnvironmentVariable(const char* name) {
  ::unsetenv(name);
}

}  // namespace lw::test
