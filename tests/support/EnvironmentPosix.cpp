#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>

#include "tests/support/TestSupport.h"

namespace lw::test {

void UnsetEnvironmentVariable(const char* name) {
  ::unsetenv(name);
}

bool HostNamesMayHoldBackslashes() {
  return true;
}

bool RunBuildMachineProgram(const std::string& commandLine, std::string* output, int* exitCode) {
  output->clear();
  *exitCode = -1;
  FILE* pipe = ::popen((commandLine + " 2>&1").c_str(), "r");
  if (!pipe) return true;
  char buffer[4096];
  std::size_t read = 0;
  while ((read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output->append(buffer, read);
  const int status = ::pclose(pipe);
  *exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

}  // namespace lw::test
