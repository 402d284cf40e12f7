#include "platform/smb/SmbSecurity.h"

#include "platform/smb/SmbPath.h"
#include "platform/smb/rpc/Lsa.h"
#include "platform/smb/rpc/RpcChannel.h"

namespace lw::platform::smb {
namespace {

using rpc::LsaClient;
using rpc::LsaTranslation;

class SmbSecurity final : public Security {
 public:
  explicit SmbSecurity(std::shared_ptr<SmbClient> client) : client_(std::move(client)) {}

  WinError LookupAccountName(std::string_view system, std::string_view account,
                             std::vector<std::uint8_t>* sid, std::string* referencedDomain,
                             SidNameUse* use) override {
    rpc::RpcChannel* channel = nullptr;
    if (WinError error = Connect(system, &channel)) return error;
    LsaTranslation translation;
    if (WinError error = LsaClient(*channel).LookupName(account, &translation)) return error;
    *sid = translation.sid;
    *referencedDomain = translation.domain;
    *use = translation.use;
    return kErrorSuccess;
  }

  WinError LookupAccountSid(std::string_view system, const std::vector<std::uint8_t>& sid,
                            std::string* name, std::string* domain, SidNameUse* use) override {
    rpc::RpcChannel* channel = nullptr;
    if (WinError error = Connect(system, &channel)) return error;
    LsaTranslation translation;
    if (WinError error = LsaClient(*channel).LookupSid(sid, &translation)) return error;
    *name = translation.name;
    *domain = translation.domain;
    *use = translation.use;
    return kErrorSuccess;
  }

  WinError QueryPrimaryDomain(std::string_view system, PrimaryDomainInfo* info) override {
    rpc::RpcChannel* channel = nullptr;
    if (WinError error = Connect(system, &channel)) return error;
    return LsaClient(*channel).QueryPrimaryDomain(info);
  }

 private:
  WinError Connect(std::string_view system, rpc::RpcChannel** channel) {
    while (!system.empty() && system.front() == '\\')
      system.remove_prefix(1);
    if (system.empty() || system == ".") return kErrorNotSupported;
    if (!IsValidMachineName(system)) return kErrorBadNetPath;
    return client_->Channel(system, "lsarpc", rpc::LsaInterface(), channel);
  }

  std::shared_ptr<SmbClient> client_;
};

}  // namespace

std::shared_ptr<Security> CreateSmbSecurity(std::shared_ptr<SmbClient> client) {
  return std::make_shared<SmbSecurity>(std::move(client));
}

}  // namespace lw::platform::smb
