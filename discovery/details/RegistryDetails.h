#pragma once

#include <string>

#include <string_view>

#include "adminlib/VktRegistry.h"
#include "platform/Platform.h"

// Details read from a machine's registry, on its connected HKEY_LOCAL_MACHINE root (left open).
// Each answers "" when its keys cannot be read.
namespace lw::discovery {

/// A string value of the registry object's current key; "" when it is missing or no string.
std::string StringOrEmpty(adminlib::TVktRegistry& registry, std::string_view name);

/// The server comment ("srvcomment" of the LanmanServer parameters).
std::string ReadServerComment(platform::Platform& p, platform::HKey root);
/// Every processor of "HARDWARE\DESCRIPTION\System\CentralProcessor" in registry order; a
/// processor key that cannot be opened gives no text at all.
std::string ReadProcessors(platform::Platform& p, platform::HKey root);
/// The display names (with " (version)") of the uninstall entries, one line each; entries
/// without a display name are left out.
std::string ReadInstalledApps(platform::Platform& p, platform::HKey root);

}  // namespace lw::discovery
