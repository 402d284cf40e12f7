/*
 * Supplies each family's shell folder paths and profile locations. Each table is a list of name
 * and relative path pairs, joined to a prefix by Prefixed. The checks rely on the enum order: `<=
 * Server2003` covers NT 4 through 2003 and `>= Vista` covers Vista, 7 and Later, while NT 4 and
 * 2000 are split off by equality. The lists keep their written order, and BuildUserHive writes the
 * user list in that order to both Explorer keys.
 */
#include "platform/lab/generator/ShellFolders.h"

namespace lw::labgen {
namespace {

// Example: prefix "%USERPROFILE%" with ("Desktop", "Desktop") gives "%USERPROFILE%\Desktop". An
// empty relative path gives the bare prefix with no trailing backslash.
std::vector<ShellFolder> Prefixed(const std::string& prefix,
                                  std::initializer_list<std::pair<const char*, const char*>> list) {
  std::vector<ShellFolder> folders;
  folders.reserve(list.size());
  for (const auto& [name, relative] : list) {
    std::string path = prefix;
    // Only the first character is tested, so the relative pointer must not be null.
    if (*relative) path += std::string("\\") + relative;
    folders.push_back({name, path});
  }
  return folders;
}

}  // namespace

// `inetCache` only changes the Vista-and-later list; the earlier layouts ignore it.
std::vector<ShellFolder> UserShellFolders(OsFamily family, bool inetCache) {
  const std::string home = "%USERPROFILE%";
  if (family == OsFamily::Nt4) {
    // NT 4 with Internet Explorer 5: documents in "Personal", the browser's folders in the
    // profile itself.
    return Prefixed(home, {{"AppData", "Application Data"},
                           {"Cache", "Temporary Internet Files"},
                           {"Cookies", "Cookies"},
                           {"Desktop", "Desktop"},
                           {"Favorites", "Favorites"},
                           {"History", "History"},
                           {"Local AppData", "Local Settings\\Application Data"},
                           {"NetHood", "NetHood"},
                           {"Personal", "Personal"},
                           {"PrintHood", "PrintHood"},
                           {"Programs", "Start Menu\\Programs"},
                           {"Recent", "Recent"},
                           {"SendTo", "SendTo"},
                           {"Start Menu", "Start Menu"},
                           {"Startup", "Start Menu\\Programs\\Startup"},
                           {"Templates", "Templates"},
                           {"My Pictures", "Personal\\My Pictures"},
                           {"Administrative Tools", "Start Menu\\Programs\\Administrative Tools"}});
  }
  // 2000, XP and 2003 share the Local Settings layout, with documents in "My Documents" rather
  // than NT 4's "Personal".
  if (family <= OsFamily::Server2003) {
    auto folders =
        Prefixed(home, {{"AppData", "Application Data"},
                        {"Cookies", "Cookies"},
                        {"Desktop", "Desktop"},
                        {"Favorites", "Favorites"},
                        {"NetHood", "NetHood"},
                        {"Personal", "My Documents"},
                        {"PrintHood", "PrintHood"},
                        {"Recent", "Recent"},
                        {"SendTo", "SendTo"},
                        {"Start Menu", "Start Menu"},
                        {"Templates", "Templates"},
                        {"Programs", "Start Menu\\Programs"},
                        {"Startup", "Start Menu\\Programs\\Startup"},
                        {"Local Settings", "Local Settings"},
                        {"Local AppData", "Local Settings\\Application Data"},
                        {"Cache", "Local Settings\\Temporary Internet Files"},
                        {"History", "Local Settings\\History"},
                        {"My Pictures", "My Documents\\My Pictures"},
                        {"Administrative Tools", "Start Menu\\Programs\\Administrative Tools"}});
    // XP and 2003 add the media folders and CD Burning to the shared list; 2000 stays without
    // them.
    if (family != OsFamily::Win2000) {
      auto media = Prefixed(
          home, {{"My Music", "My Documents\\My Music"},
                 {"My Video", "My Documents\\My Videos"},
                 {"CD Burning", "Local Settings\\Application Data\\Microsoft\\CD Burning"}});
      folders.insert(folders.end(), media.begin(), media.end());
    }
    return folders;
  }
  // Vista and later: the roaming part under AppData\Roaming, the rest under AppData\Local.
  return Prefixed(
      home, {{"AppData", "AppData\\Roaming"},
             {"Cache", inetCache ? "AppData\\Local\\Microsoft\\Windows\\INetCache"
                                 : "AppData\\Local\\Microsoft\\Windows\\Temporary Internet Files"},
             {"Cookies", inetCache ? "AppData\\Local\\Microsoft\\Windows\\INetCookies"
                                   : "AppData\\Roaming\\Microsoft\\Windows\\Cookies"},
             {"Desktop", "Desktop"},
             {"Favorites", "Favorites"},
             {"History", "AppData\\Local\\Microsoft\\Windows\\History"},
             {"Local AppData", "AppData\\Local"},
             {"My Music", "Music"},
             {"My Pictures", "Pictures"},
             {"My Video", "Videos"},
             {"NetHood", "AppData\\Roaming\\Microsoft\\Windows\\Network Shortcuts"},
             {"Personal", "Documents"},
             {"PrintHood", "AppData\\Roaming\\Microsoft\\Windows\\Printer Shortcuts"},
             {"Programs", "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs"},
             {"Recent", "AppData\\Roaming\\Microsoft\\Windows\\Recent"},
             {"SendTo", "AppData\\Roaming\\Microsoft\\Windows\\SendTo"},
             {"Start Menu", "AppData\\Roaming\\Microsoft\\Windows\\Start Menu"},
             {"Startup", "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
             {"Templates", "AppData\\Roaming\\Microsoft\\Windows\\Templates"},
             {"Administrative Tools",
              "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
             {"{374DE290-123F-4565-9164-39C4925E467B}", "Downloads"}});
}

std::vector<ShellFolder> CommonShellFolders(OsFamily family) {
  // NT 4 has only the four start menu and desktop folders, under the All Users profile inside
  // %SystemRoot%\Profiles.
  if (family == OsFamily::Nt4) {
    return Prefixed("%SystemRoot%\\Profiles\\All Users",
                    {{"Common Desktop", "Desktop"},
                     {"Common Programs", "Start Menu\\Programs"},
                     {"Common Start Menu", "Start Menu"},
                     {"Common Startup", "Start Menu\\Programs\\Startup"}});
  }
  if (family <= OsFamily::Server2003) {
    auto folders =
        Prefixed("%ALLUSERSPROFILE%",
                 {{"Common AppData", "Application Data"},
                  {"Common Desktop", "Desktop"},
                  {"Common Documents", "Documents"},
                  {"Common Favorites", "Favorites"},
                  {"Common Programs", "Start Menu\\Programs"},
                  {"Common Start Menu", "Start Menu"},
                  {"Common Startup", "Start Menu\\Programs\\Startup"},
                  {"Common Templates", "Templates"},
                  {"Common Administrative Tools", "Start Menu\\Programs\\Administrative Tools"},
                  {"CommonPictures", "Documents\\My Pictures"}});
    // As with the user folders, only XP and 2003 get shared music and video.
    if (family != OsFamily::Win2000) {
      auto media = Prefixed("%ALLUSERSPROFILE%", {{"CommonMusic", "Documents\\My Music"},
                                                  {"CommonVideo", "Documents\\My Videos"}});
      folders.insert(folders.end(), media.begin(), media.end());
    }
    return folders;
  }
  // From Vista on the shared start menu lives in ProgramData and the shared documents in
  // Public; the favorites are no longer shared, so there is no "Common Favorites".
  auto folders = Prefixed("%ProgramData%",
                          {{"Common AppData", ""},
                           {"Common Programs", "Microsoft\\Windows\\Start Menu\\Programs"},
                           {"Common Start Menu", "Microsoft\\Windows\\Start Menu"},
                           {"Common Startup", "Microsoft\\Windows\\Start Menu\\Programs\\Startup"},
                           {"Common Templates", "Microsoft\\Windows\\Templates"},
                           {"Common Administrative Tools",
                            "Microsoft\\Windows\\Start Menu\\Programs\\Administrative Tools"},
                           {"OEM Links", "OEM Links"}});
  auto shared = Prefixed("%PUBLIC%", {{"Common Desktop", "Desktop"},
                                      {"Common Documents", "Documents"},
                                      {"CommonMusic", "Music"},
                                      {"CommonPictures", "Pictures"},
                                      {"CommonVideo", "Videos"}});
  // The ProgramData entries come first, then the Public ones, in the order listed.
  folders.insert(folders.end(), shared.begin(), shared.end());
  return folders;
}

std::vector<std::string> UserExtraFolders(OsFamily family) {
  // Vista and later add Temp, LocalLow and Links to Quick Launch. Earlier families have Quick
  // Launch under Application Data, plus Local Settings\Temp except on NT 4.
  if (family >= OsFamily::Vista) {
    return {"%USERPROFILE%\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch",
            "%USERPROFILE%\\AppData\\Local\\Temp", "%USERPROFILE%\\AppData\\LocalLow",
            "%USERPROFILE%\\Links"};
  }
  std::vector<std::string> folders = {
      "%USERPROFILE%\\Application Data\\Microsoft\\Internet Explorer\\Quick Launch"};
  // NT 4 has no per-profile temporary folder; UserTempOf points it at the drive's TEMP instead.
  if (family != OsFamily::Nt4) folders.push_back("%USERPROFILE%\\Local Settings\\Temp");
  return folders;
}

std::string ProfilesDirectoryOf(OsFamily family) {
  // These paths stay unexpanded, as ProfileBook joins them into each profile's image path.
  if (family == OsFamily::Nt4) return "%SystemRoot%\\Profiles";
  if (family <= OsFamily::Server2003) return "%SystemDrive%\\Documents and Settings";
  return "%SystemDrive%\\Users";
}

std::string AllUsersProfileOf(OsFamily family) {
  // Unlike ProfilesDirectoryOf this is expanded with drive C written out, and NT 4 builds it from
  // the family's system root.
  if (family == OsFamily::Nt4) return SystemRootOf(family) + "\\Profiles\\All Users";
  if (family <= OsFamily::Server2003) return "C:\\Documents and Settings\\All Users";
  return "C:\\ProgramData";
}

std::string DefaultProfileNameOf(OsFamily family) {
  return family >= OsFamily::Vista ? "Default" : "Default User";
}

std::string UserTempOf(OsFamily family) {
  // NT 4 shares one temporary folder at the drive root instead of one per profile.
  if (family == OsFamily::Nt4) return "%SystemDrive%\\TEMP";
  if (family <= OsFamily::Server2003) return "%USERPROFILE%\\Local Settings\\Temp";
  return "%USERPROFILE%\\AppData\\Local\\Temp";
}

}  // namespace lw::labgen
