#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/api/WinError.h"

namespace lw::platform {

/// Service states (SERVICE_STATUS.dwCurrentState).
enum class ServiceState : std::uint32_t {
  Stopped = 1,
  StartPending = 2,
  StopPending = 3,
  Running = 4,
  ContinuePending = 5,
  PausePending = 6,
  Paused = 7,
};

struct ServiceStatus {
  std::uint32_t serviceType = 0x10;  // SERVICE_WIN32_OWN_PROCESS
  ServiceState state = ServiceState::Stopped;
  std::uint32_t waitHint = 0;
  std::uint32_t checkPoint = 0;
};

struct ServiceConfig {
  std::uint32_t serviceType = 0x10;
  std::uint32_t startType = 3;  // SERVICE_DEMAND_START
  std::uint32_t errorControl = 1;
  std::string binaryPath;
  std::string displayName;
};

using ScHandle = std::uint64_t;
inline constexpr ScHandle kNoScHandle = 0;

inline constexpr std::uint32_t kScManagerAllAccess = 0xF003F;
inline constexpr std::uint32_t kServiceAllAccess = 0xF01FF;

/// The service control manager (OpenSCManagerA, OpenServiceA, QueryServiceStatus,
/// QueryServiceConfigA, StartServiceA, CloseServiceHandle).
class Services {
 public:
  virtual ~Services() = default;
  /// `machine` without backslashes; empty is the local computer.
  virtual WinError OpenManager(std::string_view machine, std::uint32_t access,
                               ScHandle* manager) = 0;
  virtual WinError OpenService(ScHandle manager, std::string_view name, std::uint32_t access,
                               ScHandle* service) = 0;
  virtual WinError QueryStatus(ScHandle service, ServiceStatus* status) = 0;
  virtual WinError QueryConfig(ScHandle service, ServiceConfig* config) = 0;
  virtual WinError Start(ScHandle service) = 0;
  virtual WinError Close(ScHandle handle) = 0;
};

}  // namespace lw::platform
