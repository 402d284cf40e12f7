#include "adminlib/ServiceControl.h"

#include <exception>

#include "adminlib/LastError.h"
#include "adminlib/MachineContext.h"
#include "adminlib/MachineNames.h"
#include "adminlib/OsFacts.h"

namespace lw::adminlib {
namespace {

constexpr std::string_view kRemoteRegistryService = "RemoteRegistry";

}  // namespace

TBaseService::TBaseService(platform::Platform& p, std::string_view machine)
    : services_(*p.services),
      machineName_(ToUncMachineName(machine.empty() ? p.system->ComputerName() : machine)) {
  Outcome(services_.OpenManager(StripUncPrefix(machineName_), platform::kScManagerAllAccess,
                                &manager_));
}

TBaseService::~TBaseService() {
  if (IsServiceOpen()) services_.Close(service_);
  if (IsManagerOpen()) services_.Close(manager_);
}

bool TBaseService::Outcome(platform::WinError error) {
  if (error == platform::kErrorSuccess) {
    lastErrorText_.clear();
    return true;
  }
  platform::SetThreadLastError(error);
  lastErrorText_ = platform::WindowsErrorText(error);
  return false;
}

bool TBaseService::OpenService(std::string_view name) {
  if (IsServiceOpen()) {
    services_.Close(service_);
    service_ = platform::kNoScHandle;
  }
  serviceName_.assign(name);
  config_.reset();
  if (!Outcome(services_.OpenService(manager_, name, platform::kServiceAllAccess, &service_))) {
    service_ = platform::kNoScHandle;
    return false;
  }
  return true;
}

const platform::ServiceConfig& TBaseService::Config() {
  // Nothing read gives empty texts and zeros.
  const platform::ServiceConfig unread{0, 0, 0, {}, {}};
  if (!config_) {
    config_ = unread;
    if (IsServiceOpen() && !Outcome(services_.QueryConfig(service_, &*config_))) config_ = unread;
  }
  return *config_;
}

std::uint32_t TBaseService::GetState() {
  if (!IsServiceOpen()) return 0;
  platform::ServiceStatus status;
  if (!Outcome(services_.QueryStatus(service_, &status))) return 0;
  waitHint_ = status.waitHint;
  checkPoint_ = status.checkPoint;
  return static_cast<std::uint32_t>(status.state);
}

bool TBaseService::Start() {
  return Outcome(services_.Start(service_));
}

bool IsServiceRunning(platform::Platform& p, std::string_view machine, std::string_view service) {
  TVktService object(p, machine);
  if (object.IsManagerOpen() && object.OpenService(service)) return object.IsRunning();
  SetLastErrorText(object.LastErrorText(), false, kVktErrorOwnText);
  return false;
}

bool IsRemoteRegistryRunning(platform::Platform& p, std::string_view machine) {
  MachineContext context(p, machine);
  return IsRemoteRegistryRunning(context);
}

bool IsRemoteRegistryRunning(MachineContext& context) {
  platform::Platform& p = context.Platform();
  const std::string& machine = context.Machine();
  OsKind kind = OsKind::Unknown;
  if (!GetRemoteOSKind(context, kind)) return false;
  switch (kind) {
    case OsKind::WindowsNT4:
      return true;
    case OsKind::Windows2000:
    case OsKind::WindowsXP:
    case OsKind::Windows2003:
    case OsKind::WindowsVista:
      return IsServiceRunning(p, machine, kRemoteRegistryService);
    default:
      return false;
  }
}

bool StartRemoteService(platform::Platform& p, std::string_view machine, std::string_view service) {
  try {
    TVktService object(p, machine);
    object.OpenService(service);
    object.Start();
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace lw::adminlib
