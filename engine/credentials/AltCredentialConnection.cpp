#include "engine/credentials/AltCredentialConnection.h"

#include "adminlib/NetConnections.h"
#include "adminlib/Rights.h"

namespace lw::engine {

bool ConnectWithAltCredentials(platform::Platform& p, std::string_view machine,
                               const AltCredential& credential,
                               bool skipAdminAssurePrivilegeCheck) {
  platform::HKey root = platform::kNoKey;
  bool usedAlternate = false;
  if (adminlib::ConnectRemoteRegistryAs(p, machine, root, 1, skipAdminAssurePrivilegeCheck,
                                        usedAlternate, credential.password, credential.userName)) {
    // Only the session is wanted here: the worker opens the keys it needs itself.
    p.registry->CloseKey(root);
    return true;
  }
  return adminlib::AddNetworkConnection(p, machine, credential.userName, credential.password, 0);
}

void DropAltCredentialConnection(platform::Platform& p, std::string_view machine) {
  adminlib::CancelNetworkConnection(p, machine, true);
}

}  // namespace lw::engine
