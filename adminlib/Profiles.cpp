#include "adminlib/Profiles.h"

#include <algorithm>

#include "adminlib/AccountSids.h"
#include "adminlib/LastError.h"
#include "adminlib/MachineContext.h"
#include "adminlib/MachineNames.h"
#include "adminlib/OsFacts.h"
#include "adminlib/ProfileExports.h"
#include "adminlib/RemoteEnvironment.h"
#include "adminlib/VktRegistry.h"

namespace lw::adminlib {
namespace {

using platform::HKey;
using platform::WinError;

constexpr const char* kProfileListKey =
    "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList";
constexpr const char* kLogonUiKey =
    "\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Authentication\\LogonUI";
constexpr const char* kWinlogonKey = "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
constexpr const char* kWow64Key = "Software\\Wow6432Node";

constexpr const char* kKeyNotOpened =
    "The registry key \"%s\\%s\" cannot be opened or does not exist.";
constexpr const char* kValueMissing = "The Registry Value \"%s\\%s\" does not exist";
constexpr const char* kNoDefaultUser = "No Default User/Domain name available.";

/// A root key of a machine's registry, closed when it goes unless it is a predefined key.
class RootKey {
 public:
  explicit RootKey(platform::Platform& p) : p_(p) {}
  ~RootKey() {
    if (key != platform::kNoKey && !platform::IsPredefinedKey(key)) p_.registry->CloseKey(key);
  }
  RootKey(const RootKey&) = delete;
  RootKey& operator=(const RootKey&) = delete;

  HKey key = platform::kNoKey;

 private:
  platform::Platform& p_;
};

bool MachineGiven(std::string_view machine) {
  return !StripUncPrefix(machine).empty();
}

/// HKEY_USERS of the machine: connected when a machine is given, else the local key. A failed
/// connection is recorded.
bool OpenUsersKey(platform::Platform& p, std::string_view machine, RootKey& users) {
  if (!MachineGiven(machine)) {
    users.key = platform::kHKeyUsers;
    return true;
  }
  if (WinError error = OpenRemoteRootKey(p, machine, platform::kHKeyUsers, users.key)) {
    platform::SetThreadLastError(error);
    SetLastErrorCode(error);
    return false;
  }
  return true;
}

/// A read-access registry object on `root`, connected to the machine when one is given.
bool ConnectRegistry(TVktRegistry& registry, HKey root, std::string_view machine) {
  registry.SetRootKey(root);
  return !MachineGiven(machine) || registry.Connect(ToUncMachineName(machine));
}

/// "DOMAIN\user" as Vista and later remember the last user.
bool ReadLogonUiUser(TVktRegistry& registry, std::string& user, std::string& domain) {
  if (!registry.OpenKey(kLogonUiKey, false)) {
    SetLastErrorFmt(kKeyNotOpened, {registry.CurrentPath(),
                                    "..\\Windows\\CurrentVersion\\Authentication\\LogonUI"});
    return false;
  }
  constexpr const char* kValue = "LastLoggedOnSAMUser";
  std::string text;
  if (!registry.ReadStringEx(kValue, text)) {
    SetLastErrorFmt(kValueMissing, {registry.CurrentPath(), kValue});
    return false;
  }
  const std::size_t slash = text.find('\\');
  domain = text.substr(0, slash);
  if (slash != std::string::npos) {
    user = text.substr(slash + 1);
    user.resize(std::min(user.size(), user.find('\\')));
  }
  // A value without a user name names nobody: the caller must not go on as if someone was found.
  if (user.empty()) {
    SetLastErrorText(kNoDefaultUser);
    return false;
  }
  return true;
}

/// The default user and domain the logon screen of older systems offers.
bool ReadWinlogonUser(TVktRegistry& registry, std::string& user, std::string& domain) {
  if (!registry.OpenKeyReadOnly(kWinlogonKey)) return false;
  const bool hasUser = registry.ReadStringEx("DefaultUserName", user);
  const bool hasDomain = hasUser && registry.ReadStringEx("DefaultDomainName", domain);
  if (hasUser && hasDomain) return true;
  SetLastErrorText(kNoDefaultUser);
  return false;
}

}  // namespace

WinError OpenRemoteRootKey(platform::Platform& p, std::string_view machine, HKey root, HKey& key) {
  key = platform::kNoKey;
  const std::string name = IsLocalMachine(p, machine) ? std::string() : ToUncMachineName(machine);
  return p.registry->ConnectRegistry(name, root, &key);
}

bool CanConnectRemoteRegistry(platform::Platform& p, std::string_view machine) {
  MachineContext context(p, machine);
  return CanConnectRemoteRegistry(context);
}

bool CanConnectRemoteRegistry(MachineContext& machine) {
  platform::Platform& p = machine.Platform();
  RootKey root(p);
  return OpenRemoteRootKey(p, machine.Machine(), platform::kHKeyLocalMachine, root.key) ==
         platform::kErrorSuccess;
}

bool UsersKeyExists(platform::Platform& p, std::string_view machine, std::string_view subKey) {
  RootKey users(p);
  if (WinError error = OpenRemoteRootKey(p, machine, platform::kHKeyUsers, users.key)) {
    SetLastErrorCode(error);
    return false;
  }
  HKey opened = platform::kNoKey;
  const WinError error = p.registry->OpenKey(users.key, subKey, platform::kKeyRead, &opened);
  if (error == platform::kErrorSuccess) {
    p.registry->CloseKey(opened);
    return true;
  }
  if (error != platform::kErrorFileNotFound) SetLastErrorCode(error);
  return false;
}

bool GetLastLoggedOnUser(platform::Platform& p, std::string_view machine, std::string& user,
                         std::string& domain) {
  MachineContext context(p, machine);
  return GetLastLoggedOnUser(context, user, domain);
}

bool GetLastLoggedOnUser(MachineContext& machine, std::string& user, std::string& domain) {
  user.clear();
  domain.clear();
  TVktRegistry registry(machine.Platform(), platform::kKeyRead);
  if (!ConnectRegistry(registry, platform::kHKeyLocalMachine, machine.Machine())) return false;
  if (registry.KeyExists(kWow64Key))
    registry.SetAccess(registry.Access() | platform::kKeyWow64_64Key);
  if (IsWindowsVista(machine)) return ReadLogonUiUser(registry, user, domain);
  return ReadWinlogonUser(registry, user, domain);
}

bool GetLoggedOnUser(platform::Platform& p, std::string_view machine, std::string& user,
                     std::string& domain, std::string& sid) {
  MachineContext context(p, machine);
  return GetLoggedOnUser(context, user, domain, sid);
}

bool GetLoggedOnUser(MachineContext& machine, std::string& user, std::string& domain,
                     std::string& sid) {
  // What the machine answered is kept; a machine that could not be asked is asked again.
  const auto answered = [&machine](platform::HKey root) {
    return machine.IsLocal() || machine.Connected(root);
  };
  if (!machine.lastUser) {
    MachineContext::LastUser last;
    last.found = GetLastLoggedOnUser(machine, last.user, last.domain) &&
                 GetUserSid(machine.Platform(), last.domain, last.user, last.sid);
    if (!answered(platform::kHKeyLocalMachine)) {
      user = last.user;
      domain = last.domain;
      sid = last.sid;
      return false;
    }
    machine.lastUser = std::move(last);
  }
  user = machine.lastUser->user;
  domain = machine.lastUser->domain;
  sid = machine.lastUser->sid;
  if (!machine.lastUser->found) return false;
  if (machine.loggedOn) return *machine.loggedOn;
  // NT 4 has no "_Classes" key: there the loaded hive itself tells the logon.
  const std::string key = IsWindowsNT4(machine) ? sid : sid + "_Classes";
  const bool loggedOn = UsersKeyExists(machine.Platform(), machine.Machine(), key);
  if (answered(platform::kHKeyUsers)) machine.loggedOn = loggedOn;
  return loggedOn;
}

bool IsLastUserLoggedOn(platform::Platform& p, std::string_view machine) {
  MachineContext context(p, machine);
  return IsLastUserLoggedOn(context);
}

bool IsLastUserLoggedOn(MachineContext& machine) {
  std::string user, domain, sid;
  return GetLoggedOnUser(machine, user, domain, sid);
}

bool GetLoggedOnUserSid(platform::Platform& p, std::string_view machine, std::string& sid) {
  MachineContext context(p, machine);
  return GetLoggedOnUserSid(context, sid);
}

bool GetLoggedOnUserSid(MachineContext& machine, std::string& sid) {
  std::string user, domain;
  return GetLoggedOnUser(machine, user, domain, sid);
}

bool GetLoggedOnUserSidOrEmpty(platform::Platform& p, std::string_view machine, std::string& sid) {
  MachineContext context(p, machine);
  return GetLoggedOnUserSidOrEmpty(context, sid);
}

bool GetLoggedOnUserSidOrEmpty(MachineContext& machine, std::string& sid) {
  if (GetLoggedOnUserSid(machine, sid)) return true;
  sid.clear();
  return false;
}

bool GetProfileUserSid(MachineContext& machine, std::string& sid) {
  std::string user, domain;
  if (GetLoggedOnUser(machine, user, domain, sid)) return true;
  if (sid.empty()) return false;
  // Nobody is logged on: the last user's hive, when mounted, is where their folders are read,
  // exactly as a logged-on user's would be.
  if (!machine.lastUserHiveMounted) {
    const bool mounted = UsersKeyExists(machine.Platform(), machine.Machine(), sid);
    if (!machine.IsLocal() && !machine.Connected(platform::kHKeyUsers)) {
      if (!mounted) sid.clear();
      return mounted;
    }
    machine.lastUserHiveMounted = mounted;
  }
  if (!*machine.lastUserHiveMounted) sid.clear();
  return *machine.lastUserHiveMounted;
}

bool VktGetProfileImagePath(platform::Platform& p, std::string_view machine, std::string_view sid,
                            std::string& path) {
  path.clear();
  {
    TVktRegistry registry(p, platform::kKeyRead);
    if (!ConnectRegistry(registry, platform::kHKeyLocalMachine, machine)) return false;
    const std::string key = std::string(kProfileListKey) + "\\" + std::string(sid);
    if (!registry.OpenKeyReadOnly(key)) {
      SetLastErrorFmt(kKeyNotOpened, {registry.CurrentPath(), key.substr(1)});
      return false;
    }
    constexpr const char* kValue = "ProfileImagePath";
    if (!registry.ReadStringEx(kValue, path)) {
      if (!registry.ValueExists(kValue))
        SetLastErrorFmt(kValueMissing, {registry.CurrentPath(), kValue});
      return false;
    }
  }
  if (MachineGiven(machine)) return ExpandRemoteEnvironment(p, machine, path);
  path = p.system->ExpandEnvironmentStrings(path);
  return true;
}

bool VktGetProfilesDirectory(platform::Platform& p, std::string_view machine, std::string_view sid,
                             std::string& path) {
  if (!VktGetProfileImagePath(p, machine, sid, path)) return false;
  if (path.ends_with('\\')) path.pop_back();
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string::npos) {
    // A profile folder that is not inside another folder has no profiles folder to give.
    path.clear();
    SetLastErrorCode(platform::kErrorBadPathname);
    return false;
  }
  path.resize(slash);
  return true;
}

bool GetUserHivePath(platform::Platform& p, std::string_view machine, std::string_view sid,
                     std::string& file) {
  if (!VktGetProfileImagePath(p, machine, sid, file)) {
    file.clear();  // never a half-expanded path that could be loaded as someone's hive
    return false;
  }
  if (!file.ends_with('\\')) file += '\\';
  file += "ntuser.dat";
  return true;
}

bool LoadUserHive(platform::Platform& p, std::string_view machine, std::string_view hiveFile,
                  std::string_view keyName) {
  RootKey users(p);
  if (!OpenUsersKey(p, machine, users)) return false;
  const WinError error = p.registry->LoadKey(users.key, keyName, hiveFile);
  if (error == platform::kErrorSuccess) return true;
  // A name that is taken cannot be loaded over, so only a failed load asks whether it was.
  HKey existing = platform::kNoKey;
  if (p.registry->OpenKey(users.key, keyName, platform::kKeyRead, &existing) ==
      platform::kErrorSuccess) {
    p.registry->CloseKey(existing);
    SetLastErrorFmt("The Hive for user: %s is already loaded.", {keyName});
    return false;
  }
  SetLastErrorCode(error);
  return false;
}

bool UnloadUserHive(platform::Platform& p, std::string_view machine, std::string_view keyName) {
  RootKey users(p);
  if (!OpenUsersKey(p, machine, users)) return false;
  if (WinError error = p.registry->UnLoadKey(users.key, keyName)) {
    // The thread's own error too: the record may hold another worker's failure by now.
    platform::SetThreadLastError(error);
    SetLastErrorCode(error);
    return false;
  }
  return true;
}

bool LoadUserHive(MachineContext& machine, std::string_view hiveFile, std::string_view keyName) {
  // On NT 4 a mounted hive reads as a logon: the answer is asked again.
  machine.loggedOn.reset();
  machine.lastUserHiveMounted.reset();
  return LoadUserHive(machine.Platform(), machine.Machine(), hiveFile, keyName);
}

bool UnloadUserHive(MachineContext& machine, std::string_view keyName) {
  machine.loggedOn.reset();
  machine.lastUserHiveMounted.reset();
  return UnloadUserHive(machine.Platform(), machine.Machine(), keyName);
}

bool GetProfileSidList(platform::Platform& p, std::vector<std::string>& list,
                       std::string_view machine) {
  list.clear();
  TVktRegistry registry(p, platform::kKeyRead);
  if (!ConnectRegistry(registry, platform::kHKeyUsers, machine)) return false;
  std::vector<std::string> names;
  if (registry.OpenKeyReadOnly("\\")) names = registry.GetKeyNames();
  if (names.empty()) return false;

  if (!ConnectRegistry(registry, platform::kHKeyLocalMachine, machine)) return false;
  if (!registry.OpenKeyReadOnly(kProfileListKey)) return false;
  for (const std::string& name : names) {
    if (IsUserSidText(name, true) && registry.KeyExists(name)) list.push_back(name);
  }
  return !list.empty();
}

int ReadShellFolderValue(platform::Platform& p, std::string_view machine, HKey root,
                         std::string_view keyPath, std::string& path, std::string_view suffix,
                         std::string_view valueName) {
  MachineContext context(p, machine);
  return ReadShellFolderValue(context, root, keyPath, path, suffix, valueName);
}

int ReadShellFolderValue(MachineContext& machine, HKey root, std::string_view keyPath,
                         std::string& path, std::string_view suffix, std::string_view valueName) {
  platform::Platform& p = machine.Platform();
  path.clear();
  if (root == kProfileFunctionRoot) {
    std::string sid;
    if (!GetProfileUserSid(machine, sid)) return kShellFolderNobodyLoggedOn;
    const ProfileExportFunction function = FindProgramExport(valueName);
    if (!function || !function(p, machine.Machine(), sid, path)) {
      path.clear();
      return kShellFolderFailed;
    }
    return kShellFolderFound;
  }

  TVktRegistry registry(p, platform::kKeyRead);
  if (!ConnectRegistry(registry, root, machine.Machine())) return kShellFolderFailed;
  std::string key(keyPath);
  if (root == platform::kHKeyUsers) {
    std::string sid;
    if (!GetProfileUserSid(machine, sid)) return kShellFolderNobodyLoggedOn;
    key = sid + "\\" + key;
  }
  if (!registry.OpenKeyReadOnly(key)) return kShellFolderFailed;
  // The suffix only completes a folder that is there: alone it is no folder at all.
  if (registry.ReadStringEx(valueName, path) && !path.empty()) path += suffix;
  if (path.empty()) return kShellFolderEmpty;
  return kShellFolderFound;
}

}  // namespace lw::adminlib
