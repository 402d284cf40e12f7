#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace lw::app::cli {

/// The whole runner: parses `args` (the program's name first), runs the command and returns
/// the exit code (0 all succeeded, 1 some machine failed or was not processed, 2 bad usage or
/// unreadable input). Normal output goes to `out`, messages to `err`; `progressBar` draws a
/// progress bar on `err` during a run. A command that reads (a password) reads `in` (null:
/// std::cin), prompting without echo when `inputIsTerminal`.
int RunCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool progressBar = false, std::istream* in = nullptr, bool inputIsTerminal = false);

}  // namespace lw::app::cli
