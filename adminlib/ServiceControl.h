#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::adminlib {

class MachineContext;

/// One service of one machine, reached through the machine's service control manager. Every
/// call that asks the manager leaves the system's text of its failure in LastErrorText(), or
/// clears it when the call succeeded. The handles are closed when the object goes.
class TBaseService {
 public:
  /// Opens the service control manager of `machine` ("" = the local computer) with full access.
  /// The object exists also when the manager could not be opened.
  TBaseService(platform::Platform& p, std::string_view machine);
  virtual ~TBaseService();
  TBaseService(const TBaseService&) = delete;
  TBaseService& operator=(const TBaseService&) = delete;

  bool IsManagerOpen() const { return manager_ != platform::kNoScHandle; }
  /// Opens the named service with full access. Its configuration is read when first asked for:
  /// the worker's checks never need it, and each read is a round trip to the machine.
  bool OpenService(std::string_view name);
  bool IsServiceOpen() const { return service_ != platform::kNoScHandle; }
  /// The current state (1 stopped ... 4 running ...), keeping the wait hint and check point; 0
  /// when no service is open or its status cannot be read.
  std::uint32_t GetState();
  /// Asks the manager to start the service, without waiting for it to run.
  bool Start();

  /// "\\MACHINE"; the local computer's name for an object created with an empty name.
  const std::string& MachineName() const { return machineName_; }
  const std::string& ServiceName() const { return serviceName_; }
  /// The configuration of the open service (empty and 0 when it cannot be read).
  const std::string& DisplayName() { return Config().displayName; }
  const std::string& BinaryPath() { return Config().binaryPath; }
  std::uint32_t StartType() { return Config().startType; }
  std::uint32_t ServiceType() { return Config().serviceType; }
  std::uint32_t ErrorControl() { return Config().errorControl; }
  std::uint32_t WaitHint() const { return waitHint_; }
  std::uint32_t CheckPoint() const { return checkPoint_; }
  /// Why the last call failed; empty after a call that succeeded.
  const std::string& LastErrorText() const { return lastErrorText_; }

 protected:
  /// Keeps the outcome of one call: the system's text of a failure, or nothing.
  bool Outcome(platform::WinError error);

 private:
  /// The open service's configuration, read once.
  const platform::ServiceConfig& Config();

  platform::Services& services_;
  std::string machineName_;
  platform::ScHandle manager_ = platform::kNoScHandle;
  platform::ScHandle service_ = platform::kNoScHandle;
  std::string serviceName_;
  std::optional<platform::ServiceConfig> config_;
  std::uint32_t waitHint_ = 0;
  std::uint32_t checkPoint_ = 0;
  std::string lastErrorText_;
};

class TVktService : public TBaseService {
 public:
  using TBaseService::TBaseService;
  bool IsRunning() {
    return GetState() == static_cast<std::uint32_t>(platform::ServiceState::Running);
  }
};

/// Whether the named service runs on the machine. When the manager or the service cannot be
/// opened (access denied, machine unreachable, no such service) the system's text is recorded
/// with 0xE0020001 and the result is false; a service that is merely stopped records nothing.
bool IsServiceRunning(platform::Platform& p, std::string_view machine, std::string_view service);
/// Whether the machine's remote registry can be used: NT 4 has no such service and always can;
/// Windows 2000, XP, 2003 and Vista ask their "RemoteRegistry" service; a machine whose registry
/// cannot be read, or of any other kind, cannot.
bool IsRemoteRegistryRunning(platform::Platform& p, std::string_view machine);
/// The same for the machine a worker processes: its OS kind comes from its context.
bool IsRemoteRegistryRunning(MachineContext& machine);
/// Asks the machine to start the named service. True unless something raised on the way: a start
/// the machine refused is true as well, so the caller looks at the state afterwards.
bool StartRemoteService(platform::Platform& p, std::string_view machine, std::string_view service);

}  // namespace lw::adminlib
