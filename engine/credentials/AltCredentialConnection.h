#pragma once

#include <string_view>

#include "engine/credentials/AltCredentials.h"
#include "platform/Platform.h"

namespace lw::engine {

/// Connects to `machine` with the alternate credential found for its domain before a worker does
/// anything else there: first the machine's HKEY_LOCAL_MACHINE through ConnectRemoteRegistryAs
/// (with `skipAdminAssurePrivilegeCheck`, the setting of that name), which opens an authenticated
/// session when the current credentials are not enough; if that fails, a network connection to
/// \\machine with the same user name and password. True when either succeeds; the session then
/// serves every later call to the machine, from any thread, until DropAltCredentialConnection.
/// Failures are in the last-error record.
bool ConnectWithAltCredentials(platform::Platform& p, std::string_view machine,
                               const AltCredential& credential, bool skipAdminAssurePrivilegeCheck);

/// Closes the network connection to \\machine, forcing it; its errors are ignored.
void DropAltCredentialConnection(platform::Platform& p, std::string_view machine);

}  // namespace lw::engine
