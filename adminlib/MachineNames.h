#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::adminlib {

// A machine name is accepted with or without its two leading backslashes; Windows is called with
// them. An empty name or the local computer's name means the local machine.

/// "" stays ""; otherwise backslashes are put in front until the name begins with two.
std::string ToUncMachineName(std::string_view name);
/// The name without its two leading backslashes, when it has them.
std::string StripUncPrefix(std::string_view name);
/// True for "", "\\" and the local computer's name in any letter case, with or without the
/// backslashes.
bool IsLocalMachine(std::string_view name, std::string_view localComputerName);
/// As above, with the local computer's name of the running platform.
bool IsLocalMachine(platform::Platform& platform, std::string_view name);

}  // namespace lw::adminlib
