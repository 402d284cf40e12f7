#pragma once

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace lw::app::cli {

/// Exit codes of the runner.
inline constexpr int kExitSuccess = 0;     // every machine succeeded (or the command did its work)
inline constexpr int kExitSomeFailed = 1;  // at least one machine failed or was not processed
inline constexpr int kExitBadInput = 2;    // bad usage or unreadable input
/// The machines were processed, but a results or failed computers file could not be written.
inline constexpr int kExitOutputFailed = 3;

/// Bad usage or input the runner cannot work with; the message names the file or option and
/// the problem, and the runner ends with kExitBadInput.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The options every command shares.
struct GlobalOptions {
  std::string labFolder;      // empty: LINKWRIGHT_LAB
  std::string network;        // --network lab|smb; empty: the lab folder decides
  std::string programFolder;  // empty: the executable's folder when writable, else user data
  std::string configFolder;   // empty: the user's configuration folder
  bool json = false;
};

/// What a command works with: its options, the command line and the two output streams.
struct CliContext {
  GlobalOptions global;
  std::vector<std::string> commandLine;
  std::ostream& out;
  std::ostream& err;
  /// Draw a progress bar on `err` (only when it is a terminal).
  bool progressBar = false;
  /// Standard input (null: std::cin), and whether a person types at it.
  std::istream* in = nullptr;
  bool inputIsTerminal = false;

  std::istream& input() const;
};

}  // namespace lw::app::cli
