/*
 * Turns a definition's special-folder name into one string field of DeploymentVariables through a
 * single table of name and member-pointer pairs, so one table serves every set of variables.
 * DestinationField scans the table in order with an exact, case-sensitive comparison.
 * DestinationFolder reads the chosen field from the variables it is given, or gives "" when no
 * name matches. The exported name list is copied from the same table and keeps the table's order.
 */
#include "engine/variables/DestinationFolder.h"

namespace lw::engine {

namespace {

using DV = DeploymentVariables;

// The member pointer names a field, not a value: it is applied to whichever DeploymentVariables
// the caller passes.
struct Destination {
  const char* name;
  std::string DV::*field;
};

// Names without a folder of their own lead to the root of the system drive's share.
constexpr std::array<Destination, kDestinationNameCount> kDestinations = {{
    {"rsfDeskTop", &DV::desktopDirectory},
    {"rsfPrograms", &DV::programs},
    {"rsfPersonal", &DV::personal},
    {"rsfFavorites", &DV::favorites},
    {"rsfStartup", &DV::startupCurrentUser},
    {"rsfRecent", &DV::rootDir},
    {"rsfSendTo", &DV::rootDir},
    {"rsfStartMenu", &DV::startMenu},
    {"rsfDesktopDirectory", &DV::desktopDirectory},
    {"rsfNetHood", &DV::netHood},
    {"rsfFonts", &DV::fonts},
    {"rsfTemplates", &DV::templates},
    {"rsfCommonStartmenu", &DV::rootDir},
    {"rsfCommonPrograms", &DV::commonPrograms},
    {"rsfCommonStartup", &DV::commonStartup},
    {"rsfCommonDesktopDirectory", &DV::commonDesktopDirectory},
    {"rsfAppdata", &DV::appData},
    {"rsfPrintHood", &DV::printHood},
    {"rsfLocalAppData", &DV::localAppData},
    {"rsfCommonFavorites", &DV::commonFavorites},
    {"rsfInternetCache", &DV::rootDir},
    {"rsfCookies", &DV::cookiesDir},
    {"rsfHistory", &DV::history},
    {"rsfCommonAppData", &DV::commonAppData},
    {"rsfWindows", &DV::winDir},
    {"rsfSystem", &DV::winSysDir},
    {"rsfProgramFiles", &DV::programFilesDir},
    {"rsfMyPictures", &DV::myPictures},
    {"rsfUserProfile", &DV::profileCurr},
    {"rsfCommonTemplates", &DV::rootDir},
    {"rsfCommonDocuments", &DV::commonDocuments},
    {"rsfCommonAdmintools", &DV::commonAdminTools},
    {"rsfAdmintools", &DV::adminTools},
    {"rsfProfileDirectory", &DV::profileCurr},
    {"rsfTasks", &DV::rootDir},
    {"rsfProfileAllUsersNew", &DV::allUsersProfile},
    {"rsfTemp", &DV::userTemp},
    {"rsfTempInternetFiles", &DV::userTempInternetFiles},
    {"rsfQuickLaunch", &DV::userQuickLaunch},
}};

// Copies the names in table order, so DestinationFolderNames cannot drift from kDestinations.
constexpr std::array<const char*, kDestinationNameCount> NamesOf() {
  std::array<const char*, kDestinationNameCount> names{};
  for (std::size_t i = 0; i < kDestinationNameCount; ++i)
    names[i] = kDestinations[i].name;
  return names;
}

}  // namespace

const std::array<const char*, kDestinationNameCount> DestinationFolderNames = NamesOf();

// The first match wins, and two names may share a field: rsfDeskTop and rsfDesktopDirectory both
// give desktopDirectory. "rsfdesktop" matches nothing and yields a null member pointer.
std::string DeploymentVariables::*DestinationField(std::string_view specialFolderName) {
  for (const Destination& destination : kDestinations) {
    if (specialFolderName == destination.name) return destination.field;
  }
  return nullptr;
}

std::string DestinationFolder(std::string_view specialFolderName,
                              const DeploymentVariables& variables) {
  const auto field = DestinationField(specialFolderName);
  // Applying a null member pointer is undefined, hence the check. For example, "rsfRecent" gives
  // variables.rootDir.
  return field ? variables.*field : std::string();
}

}  // namespace lw::engine
