#pragma once

#include <string>
#include <vector>

#include "platform/lab/generator/OsCatalog.h"

namespace lw::labgen {

/// One value of "Explorer\User Shell Folders": its name and the unexpanded path Windows writes.
/// "Shell Folders" holds the same names with the paths expanded.
struct ShellFolder {
  std::string name;
  std::string path;
};

/// A user's folders (paths below %USERPROFILE%) as that Windows sets up a new profile;
/// `inetCache`: the browser caches of Internet Explorer 11 (Windows 8.1 and later).
std::vector<ShellFolder> UserShellFolders(OsFamily family, bool inetCache);
/// The machine's All Users folders (HKLM), as that Windows writes them.
std::vector<ShellFolder> CommonShellFolders(OsFamily family);
/// Folders of a profile that are no shell folder value but exist in every profile (Quick
/// Launch, the temporary folder, ...), unexpanded.
std::vector<std::string> UserExtraFolders(OsFamily family);

/// Where new profiles go, unexpanded: "%SystemRoot%\Profiles", "%SystemDrive%\Documents and
/// Settings" or "%SystemDrive%\Users".
std::string ProfilesDirectoryOf(OsFamily family);
/// The All Users profile, expanded ("C:\Documents and Settings\All Users", "C:\ProgramData").
std::string AllUsersProfileOf(OsFamily family);
/// The template profile new users are copied from ("Default User", from Vista on "Default").
std::string DefaultProfileNameOf(OsFamily family);
/// The user's TEMP variable, unexpanded.
std::string UserTempOf(OsFamily family);

}  // namespace lw::labgen
