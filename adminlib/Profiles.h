#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace lw::adminlib {

class MachineContext;

// Who uses a machine and where that user's profile and hive live: the last and the current
// interactive user, profile folders, and user hives mounted under HKEY_USERS. Every operation
// opens its own connections and closes them before it returns; failures are recorded in the
// last-error record. A machine name may carry its two leading backslashes or not; "" is the local
// computer.

/// RegConnectRegistryA of `root` of the machine (none for the local computer). The caller closes
/// the handle.
platform::WinError OpenRemoteRootKey(platform::Platform& p, std::string_view machine,
                                     platform::HKey root, platform::HKey& key);
/// Whether HKEY_LOCAL_MACHINE of the machine can be connected: the check that the program may
/// administer it.
bool CanConnectRemoteRegistry(platform::Platform& p, std::string_view machine);
/// Whether HKEY_USERS\`subKey` of the machine opens for reading. A key that is merely missing is
/// not recorded.
bool UsersKeyExists(platform::Platform& p, std::string_view machine, std::string_view subKey);

/// The user who logged on last, from LogonUI on Vista and later, from Winlogon before. True only
/// when a user name was found.
bool GetLastLoggedOnUser(platform::Platform& p, std::string_view machine, std::string& user,
                         std::string& domain);
/// True when the last user is logged on now (on NT 4 their hive is loaded; later, their
/// "_Classes" key exists, which a hive mounted by LoadUserHive does not make). The outputs are
/// filled as far as they were found, also when the result is false.
bool GetLoggedOnUser(platform::Platform& p, std::string_view machine, std::string& user,
                     std::string& domain, std::string& sid);
bool IsLastUserLoggedOn(platform::Platform& p, std::string_view machine);
/// GetLoggedOnUser keeping only the SID, which is filled also when the result is false.
bool GetLoggedOnUserSid(platform::Platform& p, std::string_view machine, std::string& sid);
/// The SID of the user logged on now, or "" (and false) when nobody is.
bool GetLoggedOnUserSidOrEmpty(platform::Platform& p, std::string_view machine, std::string& sid);

/// The profile folder of the SID as the machine sees it, with its variables expanded. Found
/// through the program's exports by ReadShellFolderValue.
bool VktGetProfileImagePath(platform::Platform& p, std::string_view machine, std::string_view sid,
                            std::string& path);
/// The folder holding that profile folder, without a trailing backslash.
bool VktGetProfilesDirectory(platform::Platform& p, std::string_view machine, std::string_view sid,
                             std::string& path);
/// The profile folder followed by "\ntuser.dat".
bool GetUserHivePath(platform::Platform& p, std::string_view machine, std::string_view sid,
                     std::string& file);

/// Mounts the hive file (a path as the machine sees it) as HKEY_USERS\`keyName` of the machine.
/// A key name that is already there is refused with a recorded text.
bool LoadUserHive(platform::Platform& p, std::string_view machine, std::string_view hiveFile,
                  std::string_view keyName);
/// A failure leaves its Windows error in the thread's last error as well as in the record.
bool UnloadUserHive(platform::Platform& p, std::string_view machine, std::string_view keyName);

/// The SIDs of the user profiles loaded on the machine: user SIDs under HKEY_USERS that have a
/// profile. True when there is at least one.
bool GetProfileSidList(platform::Platform& p, std::vector<std::string>& list,
                       std::string_view machine);

/// The root key of a shell folder row whose value name names one of the program's exported
/// profile functions instead of a registry value.
inline constexpr platform::HKey kProfileFunctionRoot = static_cast<platform::HKey>(-2);

/// Results of ReadShellFolderValue.
inline constexpr int kShellFolderFound = 0;
inline constexpr int kShellFolderNobodyLoggedOn = 1;
inline constexpr int kShellFolderEmpty = 2;
inline constexpr int kShellFolderFailed = 3;

/// A folder of the machine as stored in its registry (`root`\`keyPath`, value `valueName`, then
/// `suffix` appended), or given by a profile function for kProfileFunctionRoot. HKEY_USERS keys
/// and profile functions use the SID of GetProfileUserSid.
int ReadShellFolderValue(platform::Platform& p, std::string_view machine, platform::HKey root,
                         std::string_view keyPath, std::string& path, std::string_view suffix,
                         std::string_view valueName);

// The same for the machine a worker processes, through its context: the connections stay open
// for the next call, and the last logged-on user is found once (whether they are logged on is
// asked again after a hive was mounted or unmounted through the context).
bool CanConnectRemoteRegistry(MachineContext& machine);
bool GetLastLoggedOnUser(MachineContext& machine, std::string& user, std::string& domain);
bool GetLoggedOnUser(MachineContext& machine, std::string& user, std::string& domain,
                     std::string& sid);
bool IsLastUserLoggedOn(MachineContext& machine);
bool GetLoggedOnUserSid(MachineContext& machine, std::string& sid);
bool GetLoggedOnUserSidOrEmpty(MachineContext& machine, std::string& sid);
/// The SID whose per-user folders the machine's lookups read: the logged-on user's, else the last
/// user's while their hive is mounted under HKEY_USERS\<SID> (as a worker mounts it when nobody
/// is logged on). False and "" when there is neither.
bool GetProfileUserSid(MachineContext& machine, std::string& sid);
bool LoadUserHive(MachineContext& machine, std::string_view hiveFile, std::string_view keyName);
bool UnloadUserHive(MachineContext& machine, std::string_view keyName);
int ReadShellFolderValue(MachineContext& machine, platform::HKey root, std::string_view keyPath,
                         std::string& path, std::string_view suffix, std::string_view valueName);

}  // namespace lw::adminlib
