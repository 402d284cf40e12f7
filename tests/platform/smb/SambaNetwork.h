#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/smb/SmbClient.h"

namespace lw::platform::smb::test {

/// The Samba test network this process runs in (scripts/samba-network.sh exec sets
/// LINKWRIGHT_SMB_NETWORK to its folder): its machines, users and the client configuration.
struct SambaNetwork {
  std::filesystem::path folder;
  std::string workgroup;
  std::vector<std::string> machines;
  std::string downMachine;  // a name that resolves to an address where nothing listens
  SmbCredential administrator;
  SmbCredential user;  // a user without rights

  /// The network, or nothing with the reason when this process does not run inside one.
  static std::optional<SambaNetwork> Find(std::string* reason);

  std::string clientConfiguration() const;
  /// The folder a machine's C$ serves, to check what a request did on the server's side.
  std::filesystem::path Drive(const std::string& machine) const;
  /// Options for a client logging on as `credential` with the network's configuration.
  SmbOptions Options(const SmbCredential& credential) const;
};

/// Skips the test when it does not run inside a Samba test network.
#define LW_REQUIRE_SAMBA_NETWORK(network)                                       \
  std::string sambaNetworkReason;                                               \
  const std::optional<::lw::platform::smb::test::SambaNetwork> network##Found = \
      ::lw::platform::smb::test::SambaNetwork::Find(&sambaNetworkReason);       \
  if (!network##Found) GTEST_SKIP() << sambaNetworkReason;                      \
  const ::lw::platform::smb::test::SambaNetwork& network = *network##Found

}  // namespace lw::platform::smb::test
