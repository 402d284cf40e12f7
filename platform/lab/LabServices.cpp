#include <unordered_map>

#include "platform/lab/Lab.h"

namespace lw::platform::lab {
namespace {

// The service control manager of every machine of the lab. Starting a service changes its state
// for the rest of the process, as on the real machine.
class LabServices final : public Services {
 public:
  explicit LabServices(std::shared_ptr<Lab> lab) : lab_(std::move(lab)) {}

  WinError OpenManager(std::string_view machineName, std::uint32_t, ScHandle* manager) override {
    *manager = kNoScHandle;
    LabMachine* machine =
        machineName.empty() ? &lab_->LocalMachine() : lab_->FindMachine(machineName);
    if (!machine) return kErrorRpcServerUnavailable;
    if (WinError error = lab_->Reach(*machine, Facility::Services, calls::kScOpenManager)) {
      return error == kErrorBadNetPath ? kErrorRpcServerUnavailable : error;
    }
    if (WinError error = lab_->CallFault(*machine, "OpenManager")) return error;
    if (machine != &lab_->LocalMachine() && !lab_->HasAdminRights(*machine)) {
      return kErrorAccessDenied;
    }
    *manager = Add({machine, {}});
    return kErrorSuccess;
  }

  WinError OpenService(ScHandle manager, std::string_view name, std::uint32_t,
                       ScHandle* service) override {
    *service = kNoScHandle;
    Entry entry;
    if (WinError error = Use(manager, &entry)) return error;
    if (WinError error = lab_->CallFault(*entry.machine, "OpenService", name)) return error;
    if (!entry.service.empty()) return kErrorInvalidHandle;
    if (!entry.machine->ServiceState(name)) return kErrorServiceDoesNotExist;
    *service = Add({entry.machine, std::string(name)});
    return kErrorSuccess;
  }

  WinError QueryStatus(ScHandle service, ServiceStatus* status) override {
    Entry entry;
    if (WinError error = UseService(service, &entry, "QueryStatus")) return error;
    *status = ServiceStatus{};
    switch (entry.machine->ServiceState(entry.service).value_or(ServiceStateConfig::Stopped)) {
      case ServiceStateConfig::Running:
        status->state = ServiceState::Running;
        break;
      case ServiceStateConfig::StartPending:
        status->state = ServiceState::StartPending;
        status->checkPoint = 1;
        status->waitHint = 2000;
        break;
      default:
        status->state = ServiceState::Stopped;
    }
    return kErrorSuccess;
  }

  WinError QueryConfig(ScHandle service, ServiceConfig* config) override {
    Entry entry;
    if (WinError error = UseService(service, &entry, "QueryConfig")) return error;
    *config = ServiceConfig{};
    const auto state = entry.machine->ServiceState(entry.service);
    config->startType = state == ServiceStateConfig::Disabled  ? 4u   // SERVICE_DISABLED
                        : state == ServiceStateConfig::Running ? 2u   // SERVICE_AUTO_START
                                                               : 3u;  // SERVICE_DEMAND_START
    const bool remoteRegistry = regfile::NamesEqual(entry.service, "RemoteRegistry");
    config->displayName = remoteRegistry ? "Remote Registry" : entry.service;
    config->binaryPath = remoteRegistry ? "%SystemRoot%\\system32\\svchost.exe -k regsvc"
                                        : "%SystemRoot%\\system32\\" + entry.service + ".exe";
    config->serviceType = 0x20;  // SERVICE_WIN32_SHARE_PROCESS
    return kErrorSuccess;
  }

  WinError Start(ScHandle service) override {
    Entry entry;
    if (WinError error = UseService(service, &entry, "Start")) return error;
    const auto state = entry.machine->ServiceState(entry.service);
    if (state == ServiceStateConfig::Running || state == ServiceStateConfig::StartPending) {
      return kErrorServiceAlreadyRunning;
    }
    if (state == ServiceStateConfig::Disabled) return kErrorServiceDisabled;
    switch (StartBehaviour(*entry.machine, entry.service)) {
      case ServiceStartConfig::Refused:
        return kErrorServiceRequestTimeout;
      case ServiceStartConfig::Denied:
        return kErrorAccessDenied;
      case ServiceStartConfig::Succeeds:
        break;
    }
    entry.machine->StartService(entry.service);
    return kErrorSuccess;
  }

  WinError Close(ScHandle handle) override {
    Entry entry;
    {
      std::lock_guard lock(mutex_);
      auto it = entries_.find(handle);
      if (it == entries_.end()) return kErrorInvalidHandle;
      entry = it->second;
      entries_.erase(it);
    }
    // The close is a call of the machine's service manager too; the handle is gone whatever it
    // answers.
    lab_->Reach(*entry.machine, Facility::Services, calls::kScClose);
    return kErrorSuccess;
  }

 private:
  struct Entry {
    LabMachine* machine = nullptr;
    std::string service;  // empty for a manager handle
  };

  static ServiceStartConfig StartBehaviour(const LabMachine& machine, std::string_view name) {
    for (const auto& entry : machine.config().services) {
      if (regfile::NamesEqual(entry.name, name)) return entry.start;
    }
    return ServiceStartConfig::Succeeds;
  }

  ScHandle Add(Entry entry) {
    std::lock_guard lock(mutex_);
    const ScHandle handle = next_++;
    entries_.emplace(handle, std::move(entry));
    return handle;
  }

  WinError Use(ScHandle handle, Entry* entry) {
    {
      std::lock_guard lock(mutex_);
      auto it = entries_.find(handle);
      if (it == entries_.end()) return kErrorInvalidHandle;
      *entry = it->second;
    }
    if (WinError error = lab_->Reach(*entry->machine, Facility::Services, calls::kScCall)) {
      return error == kErrorBadNetPath ? kErrorRpcServerUnavailable : error;
    }
    return kErrorSuccess;
  }

  WinError UseService(ScHandle handle, Entry* entry, std::string_view call) {
    if (WinError error = Use(handle, entry)) return error;
    if (entry->service.empty()) return kErrorInvalidHandle;
    return lab_->CallFault(*entry->machine, call, entry->service);
  }

  std::shared_ptr<Lab> lab_;
  std::mutex mutex_;
  std::unordered_map<ScHandle, Entry> entries_;
  ScHandle next_ = 1;
};

}  // namespace

std::shared_ptr<Services> Lab::CreateServices() {
  return std::make_shared<LabServices>(shared_from_this());
}

}  // namespace lw::platform::lab
