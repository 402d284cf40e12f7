#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::discovery {

inline constexpr std::string_view kNoLoggedOnUserText =
    "Unable to access current logged on user information!";

/// "Current logged on &User": the user, domain and SID of whoever is logged on at the machine,
/// as the information message shows them, or kNoLoggedOnUserText.
std::string LoggedOnUserMessage(platform::Platform& platform, std::string_view machine);

}  // namespace lw::discovery
