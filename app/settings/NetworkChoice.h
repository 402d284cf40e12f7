#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

// Which machines a run reaches, chosen once at start by the runner and the window alike:
// `--network lab` a simulated network (the lab folder, else LINKWRIGHT_LAB), `--network smb` real
// Windows machines over SMB and DCE/RPC with the default logon. Without the option the lab folder
// decides, and with none the system's own network (Windows) or no remote facilities at all
// (elsewhere; the window then opens its demo lab).
namespace lw::app {

enum class NetworkKind { Lab, Smb };

inline constexpr std::string_view kNetworkOptionHelp =
    "The machines to reach: lab (the simulated network of --lab DIR or $LINKWRIGHT_LAB) or smb "
    "(real Windows machines over SMB and DCE/RPC, logged on with the default logon of "
    "`credentials add --default`)";

/// "lab" or "smb", in any letter case; nothing for anything else.
std::optional<NetworkKind> ParseNetworkKind(std::string_view word);

/// A choice the program cannot start with; the message says what to give instead.
class NetworkChoiceError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct NetworkChoice {
  std::optional<NetworkKind> kind;  // --network; none: the lab folder decides
  std::string labFolder;            // --lab DIR
  std::string configFolder;         // --config-dir DIR
  std::filesystem::path programFolder;
  std::vector<std::string> commandLine;
};

/// The platform options of the choice. With the SMB backend the default logon is read from the
/// program folder; a missing, unreadable or incomplete one throws NetworkChoiceError saying how
/// to set it, so a run stops before its first machine. A lab folder given with the SMB backend
/// is refused the same way.
platform::PlatformOptions PlatformOptionsFor(const NetworkChoice& choice);

}  // namespace lw::app
