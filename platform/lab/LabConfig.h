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

enum class ServiceStateConfig { Running, Stopped, Disabled };
enum class ServiceStartConfig { Succeeds, Refused, Denied };

struct ServiceConfigEntry {
  std::string name;
  ServiceStateConfig state = ServiceStateConfig::Running;
  ServiceStartConfig start = ServiceStartConfig::Succeeds;
};

struct TransportConfig {
  std::string name;
  std::string address;
  std::uint32_t qos = 0;
};

struct WmiClassConfig {
  std::string className;
  std::vector<std::pair<std::string, std::string>> properties;
};

struct FaultConfig {
  std::uint64_t refuseAfterCalls = 0;  // 0 = never
  std::uint64_t offlineAfterCalls = 0;
  std::uint32_t slowShareMs = 0;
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
  bool browse = true;
  std::string comment;
  std::optional<std::string> interactiveUser;  // DOMAIN\user
  std::vector<std::string> administrators;
  std::vector<AccountConfig> accounts;
  std::vector<ServiceConfigEntry> services;
  std::optional<std::vector<WmiClassConfig>> wmi;  // absent = WMI unavailable
  std::optional<std::int32_t> timezoneMinutesWest;
  std::vector<TransportConfig> transports;
  FaultConfig faults;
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
