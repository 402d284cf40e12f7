#include "adminlib/Rights.h"

#include "adminlib/LastError.h"
#include "adminlib/MachineNames.h"
#include "adminlib/NetConnections.h"
#include "adminlib/OsFacts.h"
#include "adminlib/SecurityDescriptor.h"

namespace lw::adminlib {
namespace {

constexpr std::uint32_t kProbeKeyAccess = 0xF003F;

bool IsNtFamily(OsKind kind) {
  switch (kind) {
    case OsKind::WindowsNT3:
    case OsKind::WindowsNT4:
    case OsKind::Windows2000:
    case OsKind::WindowsXP:
    case OsKind::Windows2003:
    case OsKind::WindowsVista:
      return true;
    default:
      return false;
  }
}

std::string Cut(std::string_view text) {
  return std::string(text.substr(0, kAltCredentialTextLength));
}

}  // namespace

TAltCredential MakeAltCredential(std::uint8_t flag, std::string_view userName,
                                 std::string_view password) {
  return {flag, Cut(userName), Cut(password)};
}

bool ProbeRegistryRights(platform::Platform& p, TVktRegistry& registry) {
  TSelfRelativeSecurityDescriptorBuilder builder(p);
  platform::SecurityAttributes attributes;
  attributes.inheritHandle = true;
  std::uint32_t size = 0;
  if (!builder.AddAllowed("ADMINISTRATORS", kProbeKeyAccess) ||
      !builder.AddAllowed("SYSTEM", kProbeKeyAccess) ||
      !builder.Build(attributes.selfRelativeDescriptor, size)) {
    SetLastErrorCode(builder.LastError());
    return false;
  }
  if (platform::WinError error = registry.OpenKeyWithSecurity(kRightsProbeKey, true, &attributes)) {
    registry.Disconnect();
    SetLastErrorCode(error);
    return false;
  }
  registry.CloseKey();
  if (platform::WinError error = p.registry->DeleteKey(registry.RootKey(), kRightsProbeKey)) {
    registry.Disconnect();
    SetLastErrorCode(error);
    return false;
  }
  return true;
}

bool ConnectWithProbe(platform::Platform& p, TVktRegistry& registry, std::string_view machine,
                      bool skipProbe) {
  registry.Disconnect();
  registry.SetRootKey(platform::kHKeyLocalMachine);
  if (!registry.Connect(ToUncMachineName(machine))) return false;
  if (IsNtFamily(GetLocalOSKind(p))) return true;
  if (skipProbe && !IsWindowsVista(p, registry.RootKey())) return true;
  return ProbeRegistryRights(p, registry);
}

bool ConnectRemoteRegistryWithCredentials(platform::Platform& p, std::string_view machine,
                                          platform::HKey& rootKey,
                                          const TAltCredentials& credentials, bool skipProbe,
                                          int& index) {
  index = -1;
  rootKey = platform::kNoKey;
  TVktRegistry registry(p, platform::kKeyReadWrite);
  // The credentials go first. A registry connection under the current user, even a refused one,
  // leaves a session to the machine under that user, and Windows then refuses every logon there
  // under other credentials (1219) until that session ends: asked second, they could never work.
  bool connected = false;
  std::string logonError;
  for (std::size_t i = 0; !connected && i < credentials.size(); ++i) {
    CancelNetworkConnection(p, machine, true);
    if (!AddNetworkConnectionEx(p, machine, credentials[i].userName, credentials[i].password, 0,
                                logonError)) {
      continue;  // the failed logon's text is recorded
    }
    logonError.clear();
    if (ConnectWithProbe(p, registry, machine, skipProbe)) {
      connected = true;
      index = static_cast<int>(i);
    }
  }
  if (!connected) connected = ConnectWithProbe(p, registry, machine, skipProbe);
  if (!connected) {
    // A credential that was refused explains more than the registry's own refusal.
    if (!logonError.empty()) SetLastErrorText(logonError, false, kVktErrorOwnText);
    return false;
  }
  // The caller gets a handle of its own to the connected root: the registry object closes its
  // connection when it goes.
  const platform::WinError error =
      p.registry->OpenKey(registry.RootKey(), "", platform::kKeyReadWrite, &rootKey);
  if (error != platform::kErrorSuccess) {
    rootKey = platform::kNoKey;
    index = -1;
    SetLastErrorCode(error);
    return false;
  }
  return true;
}

bool ConnectRemoteRegistryAs(platform::Platform& p, std::string_view machine,
                             platform::HKey& rootKey, std::uint8_t flag, bool skipProbe,
                             bool& usedAlternate, std::string_view password,
                             std::string_view user) {
  const TAltCredentials credentials{MakeAltCredential(flag, user, password)};
  int index = -1;
  const bool connected =
      ConnectRemoteRegistryWithCredentials(p, machine, rootKey, credentials, skipProbe, index);
  usedAlternate = index == 0;
  return connected;
}

}  // namespace lw::adminlib
