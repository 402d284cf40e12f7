#include "definitions/DefinitionFields.h"

#include <string>

namespace lw::definitions {
namespace {

tables::FieldDef Text(std::string_view name, std::uint32_t size) {
  return tables::FieldDef{std::string(name), tables::FieldType::String, size};
}

}  // namespace

std::vector<tables::FieldDef> DefinitionFieldDefs(DefinitionKind kind) {
  switch (kind) {
    case DefinitionKind::Normal:
      return {Text(kShortCutName, 200), Text(kTargetFileName, 200),
              Text(kLinkName, 200),     Text(kShellSpecialFolder, 100),
              Text(kWorkingDir, 200),   Text(kDescription, 200),
              Text(kShowCmd, 100),      Text(kIconFileName, 200),
              Text(kIconIndex, 100),    Text(kArguments, 200)};
    case DefinitionKind::FileCopy:
      return {Text(kShortCutName, 200), Text(kSourceLinkFileName, 200),
              Text(kShellSpecialFolder, 100)};
    case DefinitionKind::DirectoryCopy:
      return {Text(kShortCutName, 200), Text(kSourceDirectory, 200),
              Text(kShellSpecialFolder, 100)};
  }
  return {};
}

const std::array<std::string_view, kLocationCount> kLocationNames = {
    "rsfDeskTop",          "rsfPrograms",         "rsfPersonal",        "rsfFavorites",
    "rsfStartup",          "rsfRecent",           "rsfSendTo",          "rsfStartMenu",
    "rsfDesktopDirectory", "rsfNetHood",          "rsfFonts",           "rsfTemplates",
    "rsfCommonStartmenu",  "rsfCommonPrograms",   "rsfCommonStartup",   "rsfCommonDesktopDirectory",
    "rsfAppdata",          "rsfPrintHood",        "rsfLocalAppData",    "rsfCommonFavorites",
    "rsfInternetCache",    "rsfCookies",          "rsfHistory",         "rsfCommonAppData",
    "rsfWindows",          "rsfSystem",           "rsfProgramFiles",    "rsfMyPictures",
    "rsfUserProfile",      "rsfCommonTemplates",  "rsfCommonDocuments", "rsfCommonAdmintools",
    "rsfAdmintools",       "rsfProfileDirectory", "rsfTasks",           "rsfQuickLaunch"};

}  // namespace lw::definitions
