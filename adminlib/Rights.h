#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "adminlib/VktRegistry.h"
#include "platform/Platform.h"

namespace lw::adminlib {

// Whether a machine's registry may be administered, with the current credentials or with
// alternate ones given by the caller. A network session opened here belongs to the whole logon
// session, so it also serves the other threads' connections to the same machine.

/// Longest user name and password an alternate credential keeps.
inline constexpr std::size_t kAltCredentialTextLength = 80;

/// One alternate credential: a flag the callers set to 1, user name and password.
struct TAltCredential {
  std::uint8_t flag = 1;
  std::string userName;
  std::string password;
};
using TAltCredentials = std::vector<TAltCredential>;

/// A credential with the texts cut to their longest length.
TAltCredential MakeAltCredential(std::uint8_t flag, std::string_view userName,
                                 std::string_view password);

/// The key created and deleted below HKEY_LOCAL_MACHINE to prove write access.
inline constexpr const char* kRightsProbeKey =
    "Software\\{093335D4-182B-400F-BAD6-85AB762F0938-6EF1B0F8-C38E-49DA-B88B-509159551384}";

/// Creates the probe key (allowing ADMINISTRATORS and SYSTEM full access) below the registry
/// object's connected HKEY_LOCAL_MACHINE and deletes it again. On failure the object is
/// disconnected and the code recorded; a key left behind counts as a failure.
bool ProbeRegistryRights(platform::Platform& p, TVktRegistry& registry);

/// Connects the registry object to the machine's HKEY_LOCAL_MACHINE and, where the program runs
/// outside the NT family, proves write access with the probe (skipped on request unless the
/// machine runs Vista or later).
bool ConnectWithProbe(platform::Platform& p, TVktRegistry& registry, std::string_view machine,
                      bool skipProbe);

/// Connects HKEY_LOCAL_MACHINE of the machine with each credential in turn after an
/// authenticated network session, else with the current credentials. The credentials are tried
/// first because a registry connection under the current user leaves a session that blocks any
/// later logon under other credentials. `rootKey` is the connected key, which the caller closes;
/// `index` is -1 when no credential served, else the position of the one that worked. A failed
/// network logon records its text; the next credential is tried.
bool ConnectRemoteRegistryWithCredentials(platform::Platform& p, std::string_view machine,
                                          platform::HKey& rootKey,
                                          const TAltCredentials& credentials, bool skipProbe,
                                          int& index);

/// The same with one credential; `usedAlternate` tells whether it served.
bool ConnectRemoteRegistryAs(platform::Platform& p, std::string_view machine,
                             platform::HKey& rootKey, std::uint8_t flag, bool skipProbe,
                             bool& usedAlternate, std::string_view password, std::string_view user);

}  // namespace lw::adminlib
