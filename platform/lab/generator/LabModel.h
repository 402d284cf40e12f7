#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/lab/generator/AppCatalog.h"
#include "platform/lab/generator/HardwareCatalog.h"
#include "platform/lab/generator/OsCatalog.h"

// The lab the generator decided on, before anything is written: lab.json and every machine's
// folder are rendered from it.
namespace lw::labgen {

struct Account {
  std::string name;
  std::uint32_t rid = 0;
  std::string type = "user";  // user, group, alias
  std::string password;       // users only
  std::vector<std::string> members;
  std::string fullName;  // users only; not written to lab.json
};

struct Domain {
  std::string name;
  std::string dnsName;  // "corp.example"; workgroups have none
  std::string sid;      // empty for a workgroup
  std::string controller;
  std::vector<Account> accounts;
  int timezoneMinutesWest = 0;
  bool IsWorkgroup() const { return sid.empty(); }
  const Account* FindAccount(const std::string& account) const;
};

/// A user profile on a machine: a ProfileList entry and its folder with NTUSER.DAT.
struct Profile {
  std::string domain;  // the account's domain, or the machine's name for a local account
  std::string user;
  std::string sid;
  std::string folderName;  // the profile folder's own name ("jsmith", "jsmith.CORP")
  std::string imagePath;   // ProfileImagePath as the registry holds it (unexpanded)
  bool loaded = false;     // the interactive user's hive, in use
  bool service = false;    // LocalService / NetworkService
};

enum class ServiceState { Running, Stopped, Disabled };
enum class StartResult { Succeeds, Refused, Denied };
enum class PcmciaStart { Absent, Boot, Disabled };

struct Transport {
  std::string name;
  std::string address;
  std::uint32_t qos = 0;
};

struct Faults {
  int refuseAfterCalls = 0;
  int offlineAfterCalls = 0;
  int slowShareMs = 0;
  bool Any() const { return refuseAfterCalls || offlineAfterCalls || slowShareMs; }
};

struct InstalledApp {
  const App* app = nullptr;
  std::string installDate;  // yyyymmdd
};

struct Machine {
  std::string name;
  std::string domain;     // domain or workgroup name
  std::string dnsDomain;  // empty for workgroup machines
  std::string sid;
  const OsRelease* os = nullptr;
  OsFamily family = OsFamily::Xp;
  Role role = Role::Desktop;
  bool x64 = false;
  bool local = false;  // the administrator's PC

  std::string address;
  std::string reverseName;  // empty when the name server has no record
  bool ping = true;
  double rttMs = 1;
  bool browse = true;
  std::string comment;

  std::string interactiveUser;  // "DOMAIN\user", empty when nobody is logged on
  std::string lastDomain;       // the last user who logged on (= the interactive user if any)
  std::string lastUser;
  std::vector<std::string> administrators;
  bool lockedDown = false;
  std::vector<Account> accounts;  // local accounts; empty on a domain controller

  bool hasRemoteRegistry = true;  // NT 4 serves its registry without a service
  ServiceState remoteRegistry = ServiceState::Running;
  StartResult remoteRegistryStart = StartResult::Succeeds;
  bool wmi = false;
  int timezoneMinutesWest = 0;
  std::vector<Transport> transports;
  Faults faults;

  std::vector<Profile> profiles;  // in the order they were created
  std::vector<InstalledApp> apps;
  Hardware hardware;
  Processor processor;
  int processors = 1;
  int memoryMb = 256;
  PcmciaStart pcmcia = PcmciaStart::Disabled;
  bool dataDrive = false;  // a D: drive with shared data
  std::string registeredOwner;
  std::string organization;
  std::string productId;
  std::uint32_t installDate = 0;  // seconds since 1970
};

struct LabModel {
  std::string name;
  double timeScale = 1;
  std::string localComputer;
  std::string identity;
  std::vector<Domain> domains;  // the domains, then the workgroup
  std::vector<Machine> machines;
};

}  // namespace lw::labgen
