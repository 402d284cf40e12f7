// linkwright-cli: runs Linkwright's actions without a window.
#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "app/cli/RunCli.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv, argv + argc);
  // The bar is for a person watching; a log file or a pipe gets the lines only.
  const bool progressBar = ::isatty(STDERR_FILENO) != 0;
  return lw::app::cli::RunCli(args, std::cout, std::cerr, progressBar);
}
