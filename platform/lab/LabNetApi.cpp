#include <chrono>

#include "platform/lab/Lab.h"

namespace lw::platform::lab {
namespace {

inline constexpr WinError kNerrDcNotFound = 2453;

// Texts of the network messages the lab can produce, as the network message library holds them
// (with their trailing period and line break).
constexpr std::pair<WinError, const char*> kNetMessages[] = {
    {2102, "The workstation driver is not installed.\r\n"},
    {2106, "This operation is supported only on the primary domain controller.\r\n"},
    {2138, "The workstation service has not been started.\r\n"},
    {2221, "The user name could not be found.\r\n"},
    {2250, "This network connection does not exist.\r\n"},
    {2453, "Could not find domain controller for this domain.\r\n"},
};

// The network-management calls, answered by the server that is asked.
class LabNetApi final : public NetApi {
 public:
  explicit LabNetApi(std::shared_ptr<Lab> lab) : lab_(std::move(lab)) {}

  bool Has(std::string_view) override { return true; }
  std::string LibraryName() override { return "netapi32.dll"; }

  WinError RemoteTOD(std::string_view server, TimeOfDayInfo* info) override {
    LabMachine* machine = nullptr;
    if (WinError error = Ask(server, &machine, "RemoteTOD")) return error;
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto day = floor<days>(now);
    const year_month_day date{day};
    const hh_mm_ss time{floor<milliseconds>(now - day)};
    info->year = static_cast<std::uint32_t>(static_cast<int>(date.year()));
    info->month = static_cast<unsigned>(date.month());
    info->day = static_cast<unsigned>(date.day());
    info->hours = static_cast<std::uint32_t>(time.hours().count());
    info->minutes = static_cast<std::uint32_t>(time.minutes().count());
    info->seconds = static_cast<std::uint32_t>(time.seconds().count());
    info->hundredths = static_cast<std::uint32_t>(time.subseconds().count() / 10);
    info->timezoneMinutesWest = machine->config().timezoneMinutesWest.value_or(-1);
    return kErrorSuccess;
  }

  WinError GetDCName(std::string_view server, std::string_view domainName,
                     std::string* name) override {
    LabMachine* machine = nullptr;
    if (WinError error = Ask(server, &machine, "GetDCName")) return error;
    const DomainConfig* domain =
        lab_->accounts().Domain(domainName.empty() ? machine->config().domain : domainName);
    if (!domain || !domain->sid || domain->controller.empty()) return kNerrDcNotFound;
    *name = "\\\\" + domain->controller;
    return kErrorSuccess;
  }

  WinError UserGetGroups(std::string_view server, std::string_view user,
                         std::vector<std::string>* groups, std::uint32_t* total) override {
    return Groups(server, user, groups, total, false);
  }

  WinError UserGetLocalGroups(std::string_view server, std::string_view user,
                              std::vector<std::string>* groups, std::uint32_t* total) override {
    return Groups(server, user, groups, total, true);
  }

  WinError WkstaTransportEnum(std::string_view server,
                              std::vector<TransportInfo>* transports) override {
    transports->clear();
    LabMachine* machine = nullptr;
    if (WinError error = Ask(server, &machine, "WkstaTransportEnum")) return error;
    for (const auto& transport : machine->config().transports) {
      transports->push_back({transport.qos, transport.name, transport.address});
    }
    return kErrorSuccess;
  }

  bool NetMessageText(WinError code, std::string* text) override {
    for (const auto& [known, message] : kNetMessages) {
      if (known == code) {
        *text = message;
        return true;
      }
    }
    *text = WindowsErrorText(code) + "\r\n";
    return true;
  }

 private:
  WinError Ask(std::string_view server, LabMachine** machine, std::string_view call,
               std::string_view name = {}) {
    while (!server.empty() && server.front() == '\\')
      server.remove_prefix(1);
    *machine = server.empty() ? &lab_->LocalMachine() : lab_->FindMachine(server);
    if (!*machine) return kErrorBadNetPath;
    if (WinError error = lab_->Reach(**machine, Facility::NetApi, calls::kNetApiCall)) {
      return error;
    }
    return lab_->CallFault(**machine, call, name);
  }

  // The domain whose controller `machine` is, or null for a member or workgroup machine.
  const DomainConfig* ControlledDomain(const LabMachine& machine) const {
    for (const auto& domain : lab_->config().domains) {
      if (domain.sid && regfile::NamesEqual(domain.controller, machine.name())) return &domain;
    }
    return nullptr;
  }

  WinError Groups(std::string_view server, std::string_view user, std::vector<std::string>* groups,
                  std::uint32_t* total, bool local) {
    groups->clear();
    *total = 0;
    LabMachine* machine = nullptr;
    if (WinError error =
            Ask(server, &machine, local ? "UserGetLocalGroups" : "UserGetGroups", user)) {
      return error;
    }
    const LabAccount* account = lab_->accounts().LookupName(machine->config(), user);
    if (!account || account->use != SidNameUse::User) return kNerrUserNotFound;
    // A server answers global groups only for the accounts of its own database: a domain
    // controller for its domain's, any other machine for its local ones.
    if (!local) {
      const DomainConfig* domain = ControlledDomain(*machine);
      const bool own = domain ? regfile::NamesEqual(account->authority, domain->name)
                              : account->machine == &machine->config();
      if (!own) return kNerrUserNotFound;
    }
    const auto found = local ? lab_->accounts().LocalGroupsOf(machine->config(), *account)
                             : lab_->accounts().GlobalGroupsOf(*account);
    for (const LabAccount* group : found)
      groups->push_back(group->name);
    *total = static_cast<std::uint32_t>(groups->size());
    return kErrorSuccess;
  }

  std::shared_ptr<Lab> lab_;
};

}  // namespace

std::shared_ptr<NetApi> Lab::CreateNetApi() {
  return std::make_shared<LabNetApi>(shared_from_this());
}

}  // namespace lw::platform::lab
