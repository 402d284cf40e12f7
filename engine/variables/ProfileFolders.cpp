/*
 * Builds the paths of a machine's user and all-users profile folders on its administrative share.
 * The OS family picks the layout, and the layout picks the profiles root. The user's folder comes
 * first from the profile row of FolderTable, converted to a share path. Failing that, it comes
 * from probing candidate folder names for a hive file that exists and is in use. The all-users
 * name is cut from the common desktop's path. Most entry points catch std::exception and return a
 * fixed fallback, but GetCurrentUserPath catches only what ListedProfileFolder catches.
 */
#include "engine/variables/ProfileFolders.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <vector>

#include "adminlib/AdminPaths.h"
#include "adminlib/FileOps.h"
#include "adminlib/MachineContext.h"
#include "adminlib/MachineNames.h"
#include "adminlib/OsFacts.h"
#include "adminlib/Profiles.h"
#include "adminlib/VktRegistry.h"
#include "engine/variables/FolderTable.h"

namespace lw::engine {

namespace {

using adminlib::MachineContext;

// None is a machine of no known family; Nt4 and None give no user or all-users folder.
enum class ProfileLayout { None, Nt4, Classic, Vista };

// XP, 2000 and 2003 keep profiles under "Documents and Settings", Vista and later under "Users".
ProfileLayout LayoutOf(MachineContext& machine) {
  // The classic families are tested first, so they win over the Vista test.
  if (adminlib::IsWindowsXP(machine) || adminlib::IsWindows2000(machine) ||
      adminlib::IsWindows2003(machine)) {
    return ProfileLayout::Classic;
  }
  if (adminlib::IsWindowsVista(machine)) return ProfileLayout::Vista;
  if (adminlib::IsWindowsNT4(machine)) return ProfileLayout::Nt4;
  return ProfileLayout::None;
}

std::string ProfilesRoot(ProfileLayout layout) {
  // The leading "$" completes the drive share: "\\PC17" + "\" + "C" + "$\Users\" gives
  // "\\PC17\C$\Users\".
  return layout == ProfileLayout::Vista ? "$\\Users\\" : "$\\Documents and Settings\\";
}

std::string ShareRoot(std::string_view machine) {
  return "\\\\" + adminlib::StripUncPrefix(machine);
}

// A failed or throwing read of the Windows folder falls back to drive "C".
std::string DriveOf(MachineContext& machine) {
  try {
    std::string drive = GetInstallDrive(machine);
    if (!drive.empty()) return drive;
  } catch (const std::exception&) {
  }
  return "C";
}

struct ProfileProbe {
  std::string user;
  std::string found;  // the first candidate in use, or ""
};

// A profile folder counts only while its hive is in use: a logged-on user's or one mounted for
// this run. A stale folder of the same name is skipped.
ProfileProbe ProbeProfile(MachineContext& machine, ProfileLayout layout) {
  ProfileProbe probe;
  std::string domain, sid;
  adminlib::GetLoggedOnUser(machine, probe.user, domain, sid);
  platform::Platform& p = machine.Platform();
  const std::string name = adminlib::StripUncPrefix(machine.Machine());
  const std::string root =
      ShareRoot(machine.Machine()) + "\\" + DriveOf(machine) + ProfilesRoot(layout);
  for (const std::string& candidate :
       {probe.user, probe.user + "." + domain, probe.user + "." + name}) {
    // With nobody logged on, no candidate is checked and found stays "".
    if (probe.user.empty()) break;
    const std::string hive = root + candidate + "\\NTUSER.DAT";
    if (adminlib::PathExists(p, hive) && adminlib::IsFileInUse(p, hive)) {
      probe.found = candidate;
      break;
    }
  }
  return probe;
}

// The profile folder ProfileList gives for the user whose folders are read (logged on, or the
// last user with their hive mounted), as a share path; "" when there is none.
std::string ListedProfileFolder(MachineContext& machine) {
  std::string local, share;
  try {
    // A false result gives "" just as a throw does.
    if (!GetSpecialFolder(machine, kRowProfile, local)) return {};
  } catch (const std::exception&) {
    return {};  // the probe may still find the profile
  }
  // The local path becomes its admin-share form, which is what callers compare against and join
  // suffixes to.
  adminlib::LocalPathToAdminShare(machine.Machine(), local, share);
  return share;
}

// Case-insensitive search. An empty part matches at 0, and a part that is not found gives npos.
std::size_t FindIgnoreCase(std::string_view text, std::string_view part) {
  const auto lower = [](char c) {
    return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  };
  const auto found = std::search(text.begin(), text.end(), part.begin(), part.end(),
                                 [&](char a, char b) { return lower(a) == lower(b); });
  return found == text.end() ? std::string::npos : static_cast<std::size_t>(found - text.begin());
}

// Takes the folder name that follows the marker in the common desktop's share path: from
// "\\PC17\C$\Documents and Settings\All Users\Desktop" it returns "All Users". A failed read
// leaves the path empty. Without the marker, the whole share path is returned, which may then be
// "".
std::string PartNameOf(MachineContext& machine, ProfileLayout layout) {
  if (layout == ProfileLayout::Nt4) return {};
  std::string local, share;
  GetSpecialFolder(machine, kRowCommonDesktopDirectory, local);
  adminlib::LocalPathToAdminShare(machine.Machine(), local, share);
  const std::string marker =
      layout == ProfileLayout::Vista ? "Users\\" : "Documents and Settings\\";
  const std::size_t at = FindIgnoreCase(share, marker);
  if (at == std::string::npos) return share;
  const std::size_t start = at + marker.size();
  const std::size_t end = share.find('\\', start);
  // With no later backslash, the rest of the path is the name.
  return share.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string UserFolderWithSuffix(MachineContext& machine, const char* classicSuffix,
                                 const char* vistaSuffix) {
  // The share's C$ root stays the result for NT 4, for a machine of no known family, and when a
  // step throws.
  std::string result = ShareRoot(machine.Machine()) + "\\C$";
  try {
    const ProfileLayout layout = LayoutOf(machine);
    if (layout == ProfileLayout::Classic || layout == ProfileLayout::Vista) {
      const std::string profile = GetCurrentUserPath(machine);
      // No user's profile, no user's folder: never the bare suffix or the share's root.
      if (profile.empty()) return {};
      result = profile + (layout == ProfileLayout::Vista ? vistaSuffix : classicSuffix);
    }
  } catch (const std::exception&) {
  }
  return result;
}

}  // namespace

std::string GetCurrentUserPath(MachineContext& machine) {
  const ProfileLayout layout = LayoutOf(machine);
  if (layout == ProfileLayout::Nt4 || layout == ProfileLayout::None) return {};
  // The machine's own record of the user's profile comes first; the probe finds a profile that
  // ProfileList does not name.
  if (const std::string listed = ListedProfileFolder(machine); !listed.empty()) return listed;
  const ProfileProbe probe = ProbeProfile(machine, layout);
  // Without a profile in use there is no user's folder: a made-up one would be created by the
  // first link written into it and be seen by nobody.
  if (probe.found.empty()) return {};
  return ShareRoot(machine.Machine()) + "\\" + DriveOf(machine) + ProfilesRoot(layout) +
         probe.found;
}

std::string GetUserProfileName(MachineContext& machine) {
  std::string user, domain, sid;
  try {
    // The user is read first so that, if a later step throws, the fallback can still return that
    // name.
    adminlib::GetLoggedOnUser(machine, user, domain, sid);
    std::string listed = ListedProfileFolder(machine);
    if (!listed.empty()) {
      // Only the last folder name of the listed path is returned, such as "user1.CORP".
      adminlib::LastPathComponent(listed);
      return listed;
    }
    // The probe's found name, or "" when no candidate's hive is in use.
    return ProbeProfile(machine, LayoutOf(machine)).found;
  } catch (const std::exception&) {
    return user.empty() ? "Administrator" : user;
  }
}

std::string GetAllUsersPartName(MachineContext& machine) {
  // Preset so that a throw from LayoutOf itself falls back to the classic name.
  ProfileLayout layout = ProfileLayout::Classic;
  try {
    layout = LayoutOf(machine);
    return PartNameOf(machine, layout);
  } catch (const std::exception&) {
    return layout == ProfileLayout::Vista ? "Public" : "All Users";
  }
}

std::string GetAllUsersPath(MachineContext& machine) {
  ProfileLayout layout = ProfileLayout::Classic;
  try {
    layout = LayoutOf(machine);
    if (layout == ProfileLayout::Nt4 || layout == ProfileLayout::None) return {};
    return ShareRoot(machine.Machine()) + "\\" + DriveOf(machine) + ProfilesRoot(layout) +
           PartNameOf(machine, layout);
  } catch (const std::exception&) {
    // The fallback always names drive C, whatever drive the system is on.
    return ShareRoot(machine.Machine()) + (layout == ProfileLayout::Vista
                                               ? "\\C$\\Users\\Public"
                                               : "\\C$\\Documents and Settings\\All Users");
  }
}

std::string GetUserTempPath(MachineContext& machine) {
  return UserFolderWithSuffix(machine, "\\Local Settings\\Temp", "\\AppData\\Local\\Temp");
}

std::string GetTempInternetFilesPath(MachineContext& machine) {
  return UserFolderWithSuffix(machine, "\\Local Settings\\Temporary Internet Files",
                              "\\AppData\\Local\\Microsoft\\Windows\\Temporary Internet Files");
}

std::string GetQuickLaunchPath(MachineContext& machine) {
  return UserFolderWithSuffix(machine,
                              "\\Application Data\\Microsoft\\Internet Explorer\\Quick Launch",
                              "\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch");
}

std::string GetInstallerUserDataSid(MachineContext& machine) {
  constexpr const char* kSystemSid = "S-1-5-18";
  try {
    adminlib::TVktRegistry registry(machine.Platform(), platform::kKeyRead);
    registry.SetRootKey(platform::kHKeyLocalMachine);
    // An empty machine name skips Connect; a failed connection returns the system SID.
    if (!adminlib::StripUncPrefix(machine.Machine()).empty() &&
        !registry.Connect(adminlib::ToUncMachineName(machine.Machine()))) {
      return kSystemSid;
    }
    if (!registry.OpenKeyReadOnly(
            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Installer\\UserData")) {
      return kSystemSid;
    }
    const std::vector<std::string> names = registry.GetKeyNames();
    // Takes the first subkey name in the order GetKeyNames returns; no subkeys gives the system
    // SID.
    return names.empty() ? kSystemSid : names.front();
  } catch (const std::exception&) {
    return kSystemSid;
  }
}

std::string GetUserProfileName(platform::Platform& p, std::string_view machine) {
  MachineContext context(p, machine);
  return GetUserProfileName(context);
}

std::string GetAllUsersPartName(platform::Platform& p, std::string_view machine) {
  MachineContext context(p, machine);
  return GetAllUsersPartName(context);
}

std::string GetInstallerUserDataSid(platform::Platform& p, std::string_view machine) {
  MachineContext context(p, machine);
  return GetInstallerUserDataSid(context);
}

}  // namespace lw::engine
