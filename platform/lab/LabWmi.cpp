#include "platform/lab/Lab.h"
#include "platform/lab/LabWmiQuery.h"

namespace lw::platform::lab {
namespace {

WmiResult Failed(WmiStatus status, std::string message) {
  WmiResult result;
  result.status = status;
  result.message = std::move(message);
  return result;
}

// WMI of the lab's machines: each query is one connection and one round trip, answered from the
// machine's "wmi" classes.
class LabWmi final : public Wmi {
 public:
  explicit LabWmi(std::shared_ptr<Lab> lab) : lab_(std::move(lab)) {}

  WmiResult QueryFirst(std::string_view machineName, std::string_view query) override {
    LabMachine* machine =
        machineName.empty() ? &lab_->LocalMachine() : lab_->FindMachine(machineName);
    // A machine that cannot be reached fails the connection as DCOM does.
    if (!machine) return Failed(WmiStatus::Error, WindowsErrorText(kErrorRpcServerUnavailable));
    if (const WinError error = lab_->Reach(*machine, Facility::Wmi, calls::kWmiQuery)) {
      return Failed(WmiStatus::Error,
                    WindowsErrorText(error == kErrorAccessDenied ? kErrorAccessDenied
                                                                 : kErrorRpcServerUnavailable));
    }
    const MachineConfig& config = machine->config();
    if (config.wmiError) return Failed(WmiStatus::Error, *config.wmiError);
    if (!config.wmi) return Failed(WmiStatus::NotAvailable, "");
    if (!lab_->HasAdminRights(*machine)) {
      return Failed(WmiStatus::Error, WindowsErrorText(kErrorAccessDenied));
    }

    const auto parsed = ParseWmiQuery(query);
    if (!parsed) return Failed(WmiStatus::NoRow, "Invalid query");
    const WmiClassConfig* wmiClass = nullptr;
    for (const auto& candidate : *config.wmi) {
      if (regfile::NamesEqual(candidate.className, parsed->className)) {
        wmiClass = &candidate;
        break;
      }
    }
    if (!wmiClass) return Failed(WmiStatus::NoRow, "Invalid class");
    for (const auto& row : wmiClass->rows) {
      if (!parsed->Matches(row)) continue;
      WmiResult result;
      result.status = WmiStatus::Row;
      for (const auto& property : row) {
        if (Selected(*parsed, property.first)) result.row.push_back(property);
      }
      return result;
    }
    return Failed(WmiStatus::NoRow, "");
  }

 private:
  static bool Selected(const WmiQuery& query, const std::string& property) {
    if (query.properties.empty()) return true;
    for (const auto& name : query.properties) {
      if (regfile::NamesEqual(name, property)) return true;
    }
    return false;
  }

  std::shared_ptr<Lab> lab_;
};

}  // namespace

std::shared_ptr<Wmi> Lab::CreateWmi() {
  return std::make_shared<LabWmi>(shared_from_this());
}

}  // namespace lw::platform::lab
