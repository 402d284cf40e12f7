#include "platform/lab/Lab.h"

namespace lw::platform::lab {
namespace {

// Account lookups and the LSA primary-domain query, answered by the machine that is asked.
class LabSecurity final : public Security {
 public:
  explicit LabSecurity(std::shared_ptr<Lab> lab) : lab_(std::move(lab)) {}

  WinError LookupAccountName(std::string_view system, std::string_view account,
                             std::vector<std::uint8_t>* sid, std::string* referencedDomain,
                             SidNameUse* use) override {
    LabMachine* machine = nullptr;
    if (WinError error = Ask(system, &machine, "LookupAccountName", account)) return error;
    const LabAccount* found = lab_->accounts().LookupName(machine->config(), account);
    if (!found) return kErrorNoneMapped;
    *sid = found->sid.ToBytes();
    // A domain's own entry names itself as its referenced domain.
    *referencedDomain = found->use == SidNameUse::Domain ? found->name : found->authority;
    *use = found->use;
    return kErrorSuccess;
  }

  WinError LookupAccountSid(std::string_view system, const std::vector<std::uint8_t>& sidBytes,
                            std::string* name, std::string* domain, SidNameUse* use) override {
    const auto sid = Sid::FromBytes(sidBytes);
    if (!sid) return kErrorInvalidSid;
    LabMachine* machine = nullptr;
    if (WinError error = Ask(system, &machine, "LookupAccountSid")) return error;
    const LabAccount* found = lab_->accounts().LookupSid(machine->config(), *sid);
    if (!found) return kErrorNoneMapped;
    *name = found->name;
    *domain = found->use == SidNameUse::Domain ? found->name : found->authority;
    *use = found->use;
    return kErrorSuccess;
  }

  WinError QueryPrimaryDomain(std::string_view system, PrimaryDomainInfo* info) override {
    LabMachine* machine = nullptr;
    if (WinError error = Ask(system, &machine, "QueryPrimaryDomain")) return error;
    const DomainConfig* domain = lab_->accounts().Domain(machine->config().domain);
    info->name = domain ? domain->name : machine->config().domain;
    info->sid = domain ? domain->sid : std::nullopt;
    return kErrorSuccess;
  }

 private:
  // The machine that answers: empty or "." is the local computer; an unknown or unreachable one
  // fails as the RPC call to it would.
  WinError Ask(std::string_view system, LabMachine** machine, std::string_view call,
               std::string_view name = {}) {
    while (!system.empty() && system.front() == '\\')
      system.remove_prefix(1);
    *machine = system.empty() || system == "." ? &lab_->LocalMachine() : lab_->FindMachine(system);
    if (!*machine) return kErrorRpcServerUnavailable;
    if (WinError error = lab_->Reach(**machine, Facility::Security, calls::kLsaCall)) {
      return error == kErrorBadNetPath ? kErrorRpcServerUnavailable : error;
    }
    return lab_->CallFault(**machine, call, name);
  }

  std::shared_ptr<Lab> lab_;
};

}  // namespace

std::shared_ptr<Security> Lab::CreateSecurity() {
  return std::make_shared<LabSecurity>(shared_from_this());
}

}  // namespace lw::platform::lab
