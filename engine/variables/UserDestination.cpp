/*
 * Decides whether a destination given for a per-user special folder can be used. It returns a
 * message explaining why not, or "" when it can be used or the name is not per-user. The checks
 * run in order: the machine must yield a profile user's SID, the destination must not be empty,
 * and an existing destination passes at once. A missing destination that lies inside the user's
 * profile folder needs that profile folder to exist.
 */
#include "engine/variables/UserDestination.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "adminlib/FileOps.h"
#include "adminlib/MachineContext.h"
#include "adminlib/Profiles.h"
#include "engine/variables/ProfileFolders.h"

namespace lw::engine {
namespace {

// The names whose folders are read below the user's SID or from the user's profile.
constexpr std::array<std::string_view, 22> kPerUserNames = {
    "rsfDeskTop",          "rsfPrograms",    "rsfPersonal",
    "rsfFavorites",        "rsfStartup",     "rsfStartMenu",
    "rsfDesktopDirectory", "rsfNetHood",     "rsfFonts",
    "rsfTemplates",        "rsfAppdata",     "rsfPrintHood",
    "rsfLocalAppData",     "rsfCookies",     "rsfHistory",
    "rsfMyPictures",       "rsfUserProfile", "rsfAdmintools",
    "rsfProfileDirectory", "rsfTemp",        "rsfTempInternetFiles",
    "rsfQuickLaunch"};

// The size test comes first so that std::equal never reads past the text; an empty prefix always
// matches.
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

}  // namespace

// Exact, case-sensitive comparison, the same as DestinationField uses.
bool IsPerUserDestination(std::string_view specialFolderName) {
  return std::find(kPerUserNames.begin(), kPerUserNames.end(), specialFolderName) !=
         kPerUserNames.end();
}

std::string PerUserDestinationProblem(adminlib::MachineContext& machine,
                                      std::string_view specialFolderName,
                                      std::string_view destination) {
  if (!IsPerUserDestination(specialFolderName)) return {};
  std::string sid;
  if (!adminlib::GetProfileUserSid(machine, sid)) {
    return "No user's folder to place it in: nobody is logged on and the last user's profile "
           "could not be loaded";
  }
  if (destination.empty())
    return "The user's folder " + std::string(specialFolderName) + " was not found on the machine";
  // Only a missing folder would be created, and with it perhaps the profile.
  if (adminlib::DirectoryExists(machine.Platform(), destination)) return {};
  // NT 4 names no profile folder; there the folder read from the user's hive stands alone.
  const std::string profile = GetCurrentUserPath(machine);
  const bool insideProfile =
      !profile.empty() && StartsWithIgnoreCase(destination, profile) &&
      (destination.size() == profile.size() || destination[profile.size()] == '\\');
  // A missing destination inside an existing profile, or outside any profile, is left for the
  // caller to create.
  if (insideProfile && !adminlib::DirectoryExists(machine.Platform(), profile))
    return "The user's profile folder " + profile + " does not exist";
  return {};
}

}  // namespace lw::engine
