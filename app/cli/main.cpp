// linkwright-cli: runs Linkwright's actions without a window.
#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/ActionCommand.h"
#include "app/cli/RunCli.h"
#include "platform/HostFacilities.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  // The bar is for a person watching; a log file or a pipe gets the lines only.
  const bool progressBar = lw::platform::StandardErrorIsTerminal();
  const int code = lw::app::cli::RunCli(args, std::cout, std::cerr, progressBar, &std::cin,
                                        lw::platform::StandardInputIsTerminal());
  // A worker abandoned by a second interrupt may be in a call that lasts: end now, not after it.
  if (lw::app::cli::WorkersLeftRunning()) {
    std::cout.flush();
    std::cerr.flush();
    std::_Exit(code);
  }
  return code;
}
