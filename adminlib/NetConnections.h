#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::adminlib {

// Authenticated network connections to a machine as a whole (\\MACHINE, no share), so later
// registry, service and file calls run under the credentials given. A connection belongs to the
// whole logon session: every thread sees every other thread's connections.

/// Password marker: no password given, the system uses the user's default password.
inline constexpr std::string_view kNoPasswordMarker = "\x02";
/// Password marker: an empty password.
inline constexpr std::string_view kEmptyPasswordMarker = "\x03";

/// WNetAddConnection2A to `machine` in its two-backslash form. An empty user connects under the
/// current identity; `password` may be one of the markers above, any other text (also "") is
/// sent as it is. A failure records NetErrorText of the code with 0xE0020001.
bool AddNetworkConnection(platform::Platform& p, std::string_view machine, std::string_view user,
                          std::string_view password, std::uint32_t flags);
/// AddNetworkConnection that also hands out the text of its outcome: the system's text for
/// success, else the text of this attempt's failure.
bool AddNetworkConnectionEx(platform::Platform& p, std::string_view machine, std::string_view user,
                            std::string_view password, std::uint32_t flags, std::string& errorText);
/// WNetCancelConnection2A of \\MACHINE (no flags); a failure records the Windows code.
bool CancelNetworkConnection(platform::Platform& p, std::string_view machine, bool force);

/// The text of an error code: the system's message below 2100; from 2100 on the network
/// message library's text without its trailing control characters, blanks and periods, or
/// "Unable to Load "netmsg.dll"" when that library is not available.
std::string NetErrorText(platform::Platform& p, platform::WinError code);

/// The name of the Microsoft Windows Network provider (WNetGetProviderNameA of WNNC_NET_LANMAN),
/// asked once per process; a failure logs an "API Error" entry and leaves the name empty.
std::string GetLanmanProviderName(platform::Platform& p);
/// Forgets the name asked before, so a test can ask another platform.
void ResetLanmanProviderNameForTesting();

}  // namespace lw::adminlib
