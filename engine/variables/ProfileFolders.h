#pragma once

#include <string>
#include <string_view>

#include "platform/Platform.h"

namespace lw::adminlib {
class MachineContext;
}

namespace lw::engine {

// The profile folders of a machine's user, as the machine's ProfileList names them (else found by
// probing the machine's share for a profile whose hive is in use), and the all-users folders, all
// as administrative-share paths ("\\PC17\C$\Documents and Settings\jsmith.CORP"). The user is
// the one logged on, or the last one while their hive is mounted; without one the user's folders
// are "". Each takes the context of the machine a worker processes.

/// The folder name below the profiles root that holds the common desktop ("All Users",
/// "Public"); "" on NT 4.
std::string GetAllUsersPartName(adminlib::MachineContext& machine);
/// The all-users profile folder; "" on NT 4 and on a machine of no known family.
std::string GetAllUsersPath(adminlib::MachineContext& machine);
/// The user's profile folder; "" on NT 4, on a machine of no known family, and without a user.
std::string GetCurrentUserPath(adminlib::MachineContext& machine);
/// The name of the user's profile folder ("jsmith.CORP"), or "" when none is in use.
std::string GetUserProfileName(adminlib::MachineContext& machine);
std::string GetUserTempPath(adminlib::MachineContext& machine);
std::string GetTempInternetFilesPath(adminlib::MachineContext& machine);
std::string GetQuickLaunchPath(adminlib::MachineContext& machine);
/// The first SID below the machine's installer user data, or "S-1-5-18".
std::string GetInstallerUserDataSid(adminlib::MachineContext& machine);

// The same for a machine name, with connections of their own.
std::string GetUserProfileName(platform::Platform& p, std::string_view machine);
std::string GetAllUsersPartName(platform::Platform& p, std::string_view machine);
std::string GetInstallerUserDataSid(platform::Platform& p, std::string_view machine);

}  // namespace lw::engine
