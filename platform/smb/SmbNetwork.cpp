#include "platform/smb/SmbNetwork.h"

#include "platform/smb/SmbPath.h"

namespace lw::platform::smb {
namespace {

constexpr std::string_view kProviderName = "Microsoft Windows Network";
constexpr std::string_view kNoBrowseList = "not available over the SMB backend";

/// "\\MACHINE" (or "\\MACHINE\IPC$", a share of it) as the machine alone.
std::string_view MachineOf(std::string_view remoteName) {
  while (!remoteName.empty() && (remoteName.front() == '\\' || remoteName.front() == '/'))
    remoteName.remove_prefix(1);
  return remoteName.substr(0, remoteName.find_first_of("\\/"));
}

class SmbNetwork final : public Network {
 public:
  explicit SmbNetwork(std::shared_ptr<SmbClient> client) : client_(std::move(client)) {}

  WinError OpenEnum(const NetResource*, EnumHandle* handle) override {
    if (handle) *handle = 0;
    return kErrorNotSupported;
  }
  WinError EnumResource(EnumHandle, std::uint32_t, std::uint32_t,
                        std::vector<NetResource>*) override {
    return kErrorInvalidHandle;
  }
  WinError CloseEnum(EnumHandle) override { return kErrorInvalidHandle; }
  WinError GetLastExtendedError(std::string* description, std::string* provider) override {
    if (description) *description = kNoBrowseList;
    if (provider) *provider = kProviderName;
    return kErrorSuccess;
  }

  WinError AddConnection(std::string_view remoteName, const std::string* password,
                         std::string_view user, std::uint32_t) override {
    const std::string_view machine = MachineOf(remoteName);
    if (!IsValidMachineName(machine)) return kErrorBadNetPath;
    if (WinError error = client_->Reach(machine)) return error;
    // No user: the identity the backend already logs on with.
    if (user.empty()) return kErrorSuccess;
    SmbCredential credential;
    const std::size_t slash = user.find('\\');
    if (slash != std::string_view::npos) {
      credential.domain = user.substr(0, slash);
      credential.user = user.substr(slash + 1);
    } else {
      // A bare name is an account of the machine itself, as Windows reads it.
      credential.domain = machine;
      credential.user = user;
    }
    if (password) credential.password = *password;
    client_->SetMachineCredential(machine, std::move(credential));
    return kErrorSuccess;
  }

  WinError CancelConnection(std::string_view remoteName, std::uint32_t, bool) override {
    const std::string_view machine = MachineOf(remoteName);
    if (!IsValidMachineName(machine)) return kErrorNotConnected;
    client_->ForgetMachineCredential(machine);
    return kErrorSuccess;
  }

  WinError GetLanmanProviderName(std::string* name) override {
    *name = kProviderName;
    return kErrorSuccess;
  }

 private:
  std::shared_ptr<SmbClient> client_;
};

}  // namespace

std::shared_ptr<Network> CreateSmbNetwork(std::shared_ptr<SmbClient> client) {
  return std::make_shared<SmbNetwork>(std::move(client));
}

}  // namespace lw::platform::smb
