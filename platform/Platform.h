#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/api/Files.h"
#include "platform/api/Icmp.h"
#include "platform/api/NetApi.h"
#include "platform/api/Network.h"
#include "platform/api/Preferences.h"
#include "platform/api/Registry.h"
#include "platform/api/Secrets.h"
#include "platform/api/Security.h"
#include "platform/api/Services.h"
#include "platform/api/ShellLink.h"
#include "platform/api/System.h"
#include "platform/api/Wmi.h"

namespace lw::platform {

namespace lab {
class Lab;
}

/// One backend per facility, chosen once at start and passed down. A facility a backend does not
/// offer yet is null.
struct Platform {
  std::shared_ptr<Registry> registry;
  std::shared_ptr<Services> services;
  std::shared_ptr<Network> network;
  std::shared_ptr<NetApi> netApi;
  std::shared_ptr<Security> security;
  std::shared_ptr<Icmp> icmp;
  std::shared_ptr<Resolver> resolver;
  std::shared_ptr<Files> files;
  std::shared_ptr<ShellLink> shellLink;
  std::shared_ptr<Wmi> wmi;
  std::shared_ptr<System> system;
  std::shared_ptr<Preferences> preferences;
  std::shared_ptr<Secrets> secrets;
  /// The simulated network behind the remote facilities, when a lab runs (its counters and
  /// controls are for tests, benchmarks and the lab tour).
  std::shared_ptr<lab::Lab> lab;
};

/// Real Windows machines reached from a POSIX host over SMB and DCE/RPC (the SMB backend)
/// instead of a lab.
struct SmbPlatformOptions {
  /// The default credential; an empty user logs on with Kerberos alone.
  std::string domain;
  std::string user;
  std::string password;
  /// Log on with the user's Kerberos ticket; with fallbackToNtlm the credential when it fails.
  bool useKerberos = false;
  bool fallbackToNtlm = false;
  /// A libsmbclient configuration file read first (a realm, a test network's settings).
  std::string clientConfiguration;
};

struct PlatformOptions {
  /// The lab folder; when empty the environment variable LINKWRIGHT_LAB is read.
  std::string labFolder;
  /// The folder of the per-user preferences file; empty = the user's configuration folder.
  std::string configFolder;
  /// The process's command line (argv), the first item being the program.
  std::vector<std::string> commandLine;
  /// Set: the remote facilities are the SMB backend's, not a lab's.
  std::optional<SmbPlatformOptions> smb;
};

/// Builds the platform for this system: the host's own facilities (on Windows all of them; on a
/// POSIX host those it really has), and, when a lab is chosen, the lab for the remote ones; when
/// the SMB backend is chosen, its facilities for them. Throws lab::LabError (a
/// std::runtime_error) naming the file and the problem when the lab cannot be loaded, and a
/// std::runtime_error when the SMB backend is asked for where it is not built.
std::shared_ptr<Platform> CreatePlatform(const PlatformOptions& options);

/// The per-user folders: configuration (preferences, secrets) and data (the demo lab).
std::filesystem::path UserConfigFolder();
std::filesystem::path UserDataFolder();

/// The process-wide platform for code paths that have no other way to reach it (the library's
/// last-error record and log). Set once at start; tests replace it.
Platform& DefaultPlatform();
void SetDefaultPlatform(std::shared_ptr<Platform> platform);

}  // namespace lw::platform
