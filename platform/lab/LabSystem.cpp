#include "platform/lab/Lab.h"
#include "platform/lab/LabEnvironment.h"

namespace lw::platform::lab {
namespace {

// The administrator's PC of the lab: its name, the identity the program runs as and its
// environment come from the lab; the process facts (command line, executable, named mutexes)
// are the host's.
class LabSystem final : public System {
 public:
  LabSystem(std::shared_ptr<Lab> lab, std::shared_ptr<System> host)
      : lab_(std::move(lab)), host_(std::move(host)) {}

  std::string ComputerName() override { return lab_->LocalMachine().name(); }

  std::string UserName() override { return lab_->IdentityAccount().name; }

  std::string ExpandEnvironmentStrings(std::string_view text) override {
    LabMachine& local = lab_->LocalMachine();
    std::map<std::string, std::string> variables;
    {
      std::lock_guard lock(local.registryMutex());
      variables = local.Environment();
    }
    const LabAccount& identity = lab_->IdentityAccount();
    variables["USERNAME"] = identity.name;
    variables["USERDOMAIN"] = identity.authority;
    return ExpandWith(variables, text);
  }

  OsVersionInfo OsVersion() override {
    const std::string& os = lab_->LocalMachine().config().os;
    OsVersionInfo info;
    info.platform = OsVersionInfo::PlatformId::WindowsNT;
    const auto dot = os.find('.');
    info.major = static_cast<std::uint32_t>(std::stoul(os.substr(0, dot)));
    info.minor = static_cast<std::uint32_t>(std::stoul(os.substr(dot + 1)));
    return info;
  }

  std::vector<std::string> CommandLine() override { return host_->CommandLine(); }
  std::string ModulePath() override { return host_->ModulePath(); }
  WinError CreateNamedMutex(std::string_view name, std::unique_ptr<NamedMutex>* mutex) override {
    return host_->CreateNamedMutex(name, mutex);
  }

 private:
  std::shared_ptr<Lab> lab_;
  std::shared_ptr<System> host_;
};

}  // namespace

std::shared_ptr<System> Lab::CreateSystem(std::shared_ptr<System> hostSystem) {
  return std::make_shared<LabSystem>(shared_from_this(), std::move(hostSystem));
}

}  // namespace lw::platform::lab
