// linkwright-cli: runs Linkwright's actions without a window.
#include <iostream>
#include <string>
#include <vector>

#include "app/cli/RunCli.h"
#include "platform/HostFacilities.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  // The bar is for a person watching; a log file or a pipe gets the lines only.
  const bool progressBar = lw::platform::StandardErrorIsTerminal();
  return lw::app::cli::RunCli(args, std::cout, std::cerr, progressBar);
}
