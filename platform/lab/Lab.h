#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/api/Files.h"
#include "platform/api/Icmp.h"
#include "platform/api/NetApi.h"
#include "platform/api/Network.h"
#include "platform/api/Registry.h"
#include "platform/api/Security.h"
#include "platform/api/Services.h"
#include "platform/api/System.h"
#include "platform/api/Wmi.h"
#include "platform/lab/LabAccounts.h"
#include "platform/lab/LabCalls.h"
#include "platform/lab/LabConfig.h"
#include "platform/regfile/RegTree.h"

namespace lw::platform::lab {

/// No hive file of a real machine comes near this; a larger one is not read.
inline constexpr std::size_t kMaxHiveFileBytes = 64 * 1024 * 1024;

/// The facilities whose calls the lab counts.
enum class Facility { Registry, Services, Network, NetApi, Security, Icmp, Resolver, Files, Wmi };
inline constexpr std::size_t kFacilityCount = 9;
const char* FacilityName(Facility facility);

struct CallCounts {
  std::array<std::uint64_t, kFacilityCount> calls{};
  std::uint64_t operator[](Facility f) const { return calls[static_cast<std::size_t>(f)]; }
  std::uint64_t Total() const;
};

/// What a call fault of lab.json throws: a call that raised instead of answering.
class LabFault : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The runtime state of one machine of a running lab.
class LabMachine {
 public:
  LabMachine(const MachineConfig& config, std::filesystem::path folder)
      : config_(config), folder_(std::move(folder)), faultCalls_(config.faults.calls.size()) {}

  const MachineConfig& config() const { return config_; }
  const std::string& name() const { return config_.name; }
  const std::filesystem::path& folder() const { return folder_; }

  /// Guards the machine's registry: HKLM, HKEY_USERS and the mounted hives.
  std::mutex& registryMutex() { return registryMutex_; }
  /// Both need registryMutex() held. HKLM is read when the lab loads; HKEY_USERS on first use.
  std::shared_ptr<regfile::RegKey> Hklm();
  std::shared_ptr<regfile::RegKey> Users(class Lab& lab);
  /// Mounted hives by key name under HKEY_USERS -> the real file they came from (empty for a hive
  /// that has no file). Needs registryMutex().
  std::map<std::string, std::filesystem::path>& mountedFiles() { return mountedFiles_; }
  std::map<std::filesystem::path, std::shared_ptr<regfile::RegKey>>& hiveCache() {
    return hiveCache_;
  }

  /// The current state of a service; nullopt when the machine has no such service. RemoteRegistry
  /// exists and runs unless the lab says otherwise, except on NT 4, which has none.
  std::optional<ServiceStateConfig> ServiceState(std::string_view service);
  /// Starts a service: it runs at once, or stays start-pending for its start delay.
  void StartService(std::string_view service);

  /// The machine's system environment from its registry (SYSTEMROOT, SYSTEMDRIVE, WINDIR, ...),
  /// names in capitals. Needs registryMutex().
  std::map<std::string, std::string> Environment();

 private:
  friend class Lab;
  const MachineConfig& config_;
  std::filesystem::path folder_;
  std::mutex registryMutex_;
  std::shared_ptr<regfile::RegKey> hklm_;
  std::shared_ptr<regfile::RegKey> users_;
  std::map<std::string, std::filesystem::path> mountedFiles_;
  std::map<std::filesystem::path, std::shared_ptr<regfile::RegKey>> hiveCache_;
  std::mutex servicesMutex_;
  std::map<std::string, ServiceStateConfig> serviceStates_;  // upper-case name, changed at run time
  std::map<std::string, std::chrono::steady_clock::time_point> runningFrom_;  // started, pending
  std::vector<std::atomic<std::uint64_t>> faultCalls_;  // matching calls per call fault
  std::array<std::atomic<std::uint64_t>, kFacilityCount> calls_{};
  std::atomic<std::uint64_t> totalCalls_{0};
  // Echoes in a row count once towards the faults' call counts: a worker's own echo after the
  // queue's bulk echo asked the machine nothing new.
  std::atomic<bool> lastCallWasEcho_{false};
};

/// A simulated Windows network loaded from a lab folder (see docs/lab-format.md). Thread-safe:
/// any number of threads call its facilities at once.
class Lab : public std::enable_shared_from_this<Lab> {
 public:
  /// Loads `<folder>/lab.json`; hives are read when first used. Throws LabError.
  static std::shared_ptr<Lab> Load(const std::filesystem::path& folder);

  const std::filesystem::path& folder() const { return folder_; }
  const LabConfig& config() const { return config_; }
  const LabAccounts& accounts() const { return *accounts_; }

  double timeScale() const { return timeScale_.load(); }
  void SetTimeScale(double scale) { timeScale_.store(scale); }

  // --- the backends of the facilities; each keeps the lab alive ---
  std::shared_ptr<Registry> CreateRegistry();
  std::shared_ptr<Files> CreateFiles(std::shared_ptr<Files> hostFiles);
  std::shared_ptr<System> CreateSystem(std::shared_ptr<System> hostSystem);
  std::shared_ptr<Security> CreateSecurity();
  std::shared_ptr<Services> CreateServices();
  std::shared_ptr<Network> CreateNetwork();
  std::shared_ptr<NetApi> CreateNetApi();
  std::shared_ptr<Icmp> CreateIcmp();
  std::shared_ptr<Resolver> CreateResolver();
  std::shared_ptr<Wmi> CreateWmi();

  // --- inspection for tests, benchmarks and the tour ---
  CallCounts Counts(std::string_view machine) const;
  /// Every machine's calls and the browse walk's.
  CallCounts TotalCounts() const;
  /// Round trips by call (docs/lab-format.md), over every machine but the local computer.
  std::map<std::string, std::uint64_t> CallsByName() const { return ledger_.Snapshot(); }
  /// Calls of the browse walk (facility network): they go to the network's browse service, not
  /// to one machine of the lab.
  std::uint64_t BrowseCalls() const { return browseCalls_.load(); }
  void ResetCounts();
  /// Key names under HKEY_USERS of the machine, in order.
  std::vector<std::string> UserHives(std::string_view machine);

  // --- used by the backends ---
  LabMachine* FindMachine(std::string_view nameOrAddress);
  LabMachine& LocalMachine() { return *local_; }
  const LabAccount& IdentityAccount() const { return *identity_; }

  /// One round trip of `call` (a name of LabCalls.h) of `facility` to `machine`: counts it, waits
  /// the round trip, and tells whether the machine can be reached (0, 53 when offline or gone
  /// offline, 5 when it refuses further calls). Calls to the local computer cost nothing.
  /// A machine with filtered ports answers only echoes: every other call waits out its connect
  /// time-out and fails with 53. A wait is never longer than `maxWaitMs` of lab time when given
  /// (an echo's time-out).
  WinError Reach(LabMachine& machine, Facility facility, std::string_view call,
                 std::optional<double> maxWaitMs = std::nullopt);
  /// One echo of a bulk echo to `machine`: whether it answers now. It counts towards the
  /// machine's faults as an echo does, but as no round trip of the machine's own (the bulk echo
  /// waits for all of its machines at once; BulkEchoes counts them).
  bool BulkEchoAnswers(LabMachine& machine);
  std::uint64_t BulkEchoes() const { return bulkEchoes_.load(); }
  /// Counts a call about `machine` that the machine itself does not answer (a name lookup): no
  /// round trip, no fault.
  void CountCall(LabMachine& machine, Facility facility);
  /// One call of the browse walk: counts it and waits one round trip (browseRttMs).
  void ReachBrowser();
  /// The call faults of lab.json: the error `call` (an API function name) with the name argument
  /// `name` answers on `machine` now, or 0. A fault that raises throws LabFault.
  WinError CallFault(LabMachine& machine, std::string_view call, std::string_view name = {});
  /// Whether the account the program uses towards `machine` (a network session's user, else the
  /// identity) has administrator rights there.
  bool HasAdminRights(const LabMachine& machine) const;
  /// The account the program uses towards `machine`.
  const LabAccount& EffectiveAccount(const LabMachine& machine) const;

  /// Network sessions (WNetAddConnection2 to \\MACHINE): per machine, for every thread. A
  /// session under one user makes a logon under another fail with 1219.
  WinError OpenSession(std::string_view machine, std::string_view user,
                       const std::string* password);
  /// Cancels the session WNetAddConnection2 opened, also while registry handles still ride on it.
  /// A session that only registry connections opened is no connection of this kind (2250).
  WinError CloseSession(std::string_view machine);

  /// A registry connection's share in the network session it rides on (the IPC$ connection of
  /// its named pipe). Every handle of the connection holds one; a session the connection had to
  /// open under the current user ends when the last holder goes.
  class SessionHold {
   public:
    SessionHold(std::shared_ptr<Lab> lab, std::string machine, std::uint64_t session)
        : lab_(std::move(lab)), machine_(std::move(machine)), session_(session) {}
    ~SessionHold() { lab_->ReleaseSession(machine_, session_); }
    SessionHold(const SessionHold&) = delete;
    SessionHold& operator=(const SessionHold&) = delete;

   private:
    std::shared_ptr<Lab> lab_;
    std::string machine_;
    std::uint64_t session_;
  };
  /// The session a registry connection to `machine` rides on: the one there is, or a new one
  /// under the current user (opened before the server refuses anything). Null for the local
  /// computer.
  std::shared_ptr<SessionHold> HoldSession(const LabMachine& machine);

  /// Maps a path as `machine` sees it ("C:\Documents and Settings\x") to the real file in its
  /// drive folder, resolving each component ignoring letter case.
  WinError MapDrivePath(const LabMachine& machine, std::string_view windowsPath,
                        std::filesystem::path* real) const;

  /// Hive files held open by a mounted hive: they cannot be opened, moved or deleted. Asking about
  /// a machine's file first mounts the hives its start would have mounted.
  bool IsFileInUse(LabMachine& machine, const std::filesystem::path& real);
  bool IsFileInUse(const std::filesystem::path& real) const;
  void MarkInUse(const std::filesystem::path& real, bool inUse);

 private:
  Lab(std::filesystem::path folder, LabConfig config);

  std::filesystem::path folder_;
  LabConfig config_;
  std::unique_ptr<LabAccounts> accounts_;
  std::vector<std::unique_ptr<LabMachine>> machines_;
  std::map<std::string, LabMachine*> byName_;  // upper-case name
  std::map<std::uint32_t, LabMachine*> byAddress_;
  LabMachine* local_ = nullptr;
  const LabAccount* identity_ = nullptr;
  std::atomic<double> timeScale_{0.0};
  CallLedger ledger_;
  std::atomic<std::uint64_t> browseCalls_{0};
  std::atomic<std::uint64_t> bulkEchoes_{0};

  struct Session {
    const LabAccount* account = nullptr;
    std::uint64_t id = 0;
    bool explicitUse = false;  // opened by WNetAddConnection2, which a cancel ends
    int holders = 0;           // registry handles riding on it
  };
  void ReleaseSession(const std::string& machine, std::uint64_t session);

  mutable std::mutex sessionsMutex_;
  std::map<std::string, Session> sessions_;  // upper-case machine
  std::uint64_t nextSession_ = 1;

  mutable std::mutex inUseMutex_;
  std::set<std::filesystem::path> inUse_;
};

/// Resolves `components` below `base` ignoring letter case: an existing entry is used with its
/// real name; the first missing one and everything after it are taken as written.
std::filesystem::path ResolveIgnoringCase(const std::filesystem::path& base,
                                          const std::vector<std::string>& components);

/// Splits a Windows path at backslashes and slashes, dropping empty and "." components; ".."
/// removes the previous component but never climbs above the start.
std::vector<std::string> SplitWindowsPath(std::string_view path);

}  // namespace lw::platform::lab
