#pragma once

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/api/Security.h"

// The network a lab folder describes, as read from its lab.json. Plain data; the runtime state of
// a running lab lives in Lab and LabMachine.
namespace lw::platform::lab {

/// No lab.json of a network the lab simulates comes near this; a larger one is not read.
inline constexpr std::size_t kMaxLabJsonBytes = 256 * 1024 * 1024;

/// A lab that cannot be used: the message names the file, the place and what is wrong.
class LabError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class AccountType { User, Group, Alias };

struct AccountConfig {
  std::string name;
  std::uint32_t rid = 0;
  AccountType type = AccountType::User;
  std::optional<std::string> password;
  /// Members of a group: a bare name is an account of the same authority, or DOMAIN\name.
  std::vector<std::string> members;
};

struct DomainConfig {
  std::string name;
  std::optional<Sid> sid;  // absent for a workgroup
  std::string controller;
  std::vector<AccountConfig> accounts;
};

struct ProviderConfig {
  std::string name;
  std::vector<std::string> domains;
};

/// StartPending is never configured: a started service with a start delay is in it for a while.
enum class ServiceStateConfig { Running, Stopped, Disabled, StartPending };
enum class ServiceStartConfig { Succeeds, Refused, Denied };

struct ServiceConfigEntry {
  std::string name;
  ServiceStateConfig state = ServiceStateConfig::Running;
  ServiceStartConfig start = ServiceStartConfig::Succeeds;
  /// How long a started service stays start-pending before it runs (real time, not scaled).
  std::uint32_t startDelayMs = 0;
};

struct TransportConfig {
  std::string name;
  std::string address;
  std::uint32_t qos = 0;
};

/// One WMI class of a machine: its rows in order, each a list of (property, value as text).
struct WmiClassConfig {
  std::string className;
  std::vector<std::vector<std::pair<std::string, std::string>>> rows;
};

/// One call of the machine that goes wrong: the API function `call` (with the name argument
/// `name`, any when empty) passes `after` times, then fails `times` times (0 = for good), either
/// answering `error` or, with `raise`, throwing instead of answering.
struct CallFaultConfig {
  std::string call;
  std::string name;
  std::uint64_t after = 0;
  std::uint64_t times = 0;
  std::uint32_t error = 0;
  bool raise = false;
};

struct FaultConfig {
  std::uint64_t refuseAfterCalls = 0;  // 0 = never
  std::uint64_t offlineAfterCalls = 0;
  std::uint32_t slowShareMs = 0;
  std::vector<CallFaultConfig> calls;
};

struct MachineConfig {
  std::string name;
  std::string domain;
  Sid sid;
  std::string os;                        // "major.minor"
  std::optional<std::uint32_t> address;  // IPv4, a.b.c.d as (a << 24) | ...
  std::string reverseName;
  bool ping = true;
  double rttMs = 1.0;
  /// Answers echo, but a firewall drops everything else sent to it: each connection waits out
  /// the connect time-out and fails as for an unreachable host.
  bool portsFiltered = false;
  std::optional<double> connectTimeoutMs;  // this machine's, instead of the lab's
  bool browse = true;
  std::string comment;
  std::optional<std::string> interactiveUser;  // DOMAIN\user
  std::vector<std::string> administrators;
  std::vector<AccountConfig> accounts;
  std::vector<ServiceConfigEntry> services;
  std::optional<std::vector<WmiClassConfig>> wmi;  // absent = WMI unavailable
  std::optional<std::string> wmiError;             // every WMI connection fails with this text
  std::optional<std::int32_t> timezoneMinutesWest;
  std::vector<TransportConfig> transports;
  FaultConfig faults;
};

/// A failure the browse walk meets at one container: the provider list (no provider), a
/// provider's domain list (no domain) or a domain's machine list.
struct BrowseFaultConfig {
  std::optional<std::string> provider;
  std::optional<std::string> domain;
  std::uint32_t openError = 0;     // WNetOpenEnum fails with it
  std::uint32_t enumError = 0;     // WNetEnumResource fails with it ...
  std::uint32_t afterEntries = 0;  // ... once this many entries were handed out
  std::string extendedError;       // what WNetGetLastError then says (with error 1208)
  std::string extendedProvider;    // the provider WNetGetLastError names ("" = the provider)
};

/// Who answers ping and name lookups on a lab: the lab itself, or the host's real network.
enum class PingBackend { Lab, Host };

struct LabConfig {
  std::string name;
  PingBackend pingBackend = PingBackend::Lab;
  double timeScale = 0.0;
  std::string localComputer;
  std::string identity;  // DOMAIN\user
  std::vector<ProviderConfig> providers;
  std::vector<DomainConfig> domains;
  std::vector<MachineConfig> machines;
  double browseRttMs = 1.0;  // one round trip of the browse walk
  /// How long a connection to a machine that drops it waits before it fails: what Windows' TCP
  /// connect takes with its default two retransmissions of the SYN (3 + 6 + 12 seconds).
  double connectTimeoutMs = 21000.0;
  std::vector<BrowseFaultConfig> browseFaults;
};

/// Reads and checks `<folder>/lab.json`. Throws LabError.
LabConfig ReadLabConfig(const std::filesystem::path& folder);
/// The same for the text of a lab.json; `file` names it in the messages, and the machines'
/// folders are looked for in `folder`.
LabConfig ParseLabConfig(std::istream& in, const std::string& file,
                         const std::filesystem::path& folder);

/// "10.20.0.11" -> integer; nullopt when malformed.
std::optional<std::uint32_t> ParseIpv4(const std::string& text);
std::string FormatIpv4(std::uint32_t address);

}  // namespace lw::platform::lab
