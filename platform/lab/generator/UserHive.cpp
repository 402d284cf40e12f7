/*
 * Builds the registry hive of one profile. ProfileEnvironment layers the profile's variables over
 * the machine's, and BuildUserHive uses that environment to write the same folder list twice:
 * expanded into "Shell Folders" and as written into "User Shell Folders". It adds desktop, TEMP
 * and browser start page values, and HiveBuilder.Export returns the bytes.
 */
#include "platform/lab/generator/UserHive.h"

#include "platform/lab/generator/HiveBuilder.h"
#include "platform/lab/generator/MachineHive.h"
#include "platform/lab/generator/ShellFolders.h"

namespace lw::labgen {

std::string ProfileFolderOf(const Machine& m, const Profile& p) {
  return MachineEnvironment(m).Expand(p.imagePath);
}

WindowsEnvironment ProfileEnvironment(const Machine& m, const Profile& p) {
  WindowsEnvironment env = MachineEnvironment(m);
  const std::string home = ProfileFolderOf(m, p);
  // USERPROFILE must be set before the loop, since every user folder path starts with
  // %USERPROFILE%.
  env.Set("USERPROFILE", home);
  env.Set("USERNAME", p.user);
  env.Set("USERDOMAIN", p.domain);
  for (const auto& folder : UserShellFolders(m.family, HasInetCache(*m.os))) {
    if (folder.name == "AppData") env.Set("APPDATA", env.Expand(folder.path));
    // Earlier families still have a "Local AppData" folder but get no LOCALAPPDATA variable.
    if (folder.name == "Local AppData" && m.family >= OsFamily::Vista) {
      env.Set("LOCALAPPDATA", env.Expand(folder.path));
    }
  }
  return env;
}

std::vector<std::uint8_t> BuildUserHive(const Machine& m, const Profile& p) {
  const WindowsEnvironment env = ProfileEnvironment(m, p);
  HiveBuilder hive("HKEY_CURRENT_USER");

  hive.Key("Control Panel\\Desktop")
      .Sz("ScreenSaveActive", "1")
      .Sz("ScreenSaveTimeOut", "600")
      .Sz("Wallpaper", "");
  hive.Key("Environment")
      .ExpandSz("TEMP", UserTempOf(m.family))
      .ExpandSz("TMP", UserTempOf(m.family));

  const std::string explorer = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
  KeyWriter expanded = hive.Key(explorer + "Shell Folders");
  KeyWriter unexpanded = hive.Key(explorer + "User Shell Folders");
  if (m.family >= OsFamily::Vista) {
    expanded.Sz("!Do not use this registry key",
                "Use the SHGetFolderPath or SHGetKnownFolderPath function instead");
  }
  for (const auto& folder : UserShellFolders(m.family, HasInetCache(*m.os))) {
    expanded.Sz(folder.name, env.Expand(folder.path));
    unexpanded.ExpandSz(folder.name, folder.path);
  }
  // Fonts goes only into the expanded key and points at the system folder, not the profile.
  expanded.Sz("Fonts", SystemRootOf(m.family) + "\\Fonts");

  hive.Key("Software\\Microsoft\\Internet Explorer\\Main")
      .Sz("Start Page",
          m.dnsDomain.empty() ? "about:blank" : "http://intranet." + m.dnsDomain + "/");
  return hive.Export();
}

}  // namespace lw::labgen
