#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lw::labgen {

/// The families a lab mixes; "Later" is every 6.x after Windows 7 (8, 8.1, 10, 11 and their
/// servers, which report 6.2 or 6.3 in CurrentVersion).
enum class OsFamily { Nt4, Win2000, Xp, Server2003, Vista, Win7, Later };

/// One Windows release as its registry and WMI describe it.
struct OsRelease {
  std::string_view version;         // CurrentVersion, "major.minor"
  std::string_view build;           // CurrentBuildNumber
  std::string_view productName;     // ProductName
  std::string_view caption;         // Win32_OperatingSystem.Caption
  std::string_view csdVersion;      // service pack, or empty
  std::string_view editionId;       // EditionID (Vista and later), or empty
  std::string_view displayVersion;  // DisplayVersion / ReleaseId (Windows 10 and later), or empty
  bool server = false;
  int x64Percent = 0;        // share of installations that are 64-bit
  int weight = 0;            // share among ordinary machines
  int controllerWeight = 0;  // share among domain controllers
};

const std::vector<OsRelease>& OsReleases();
/// The release the administrator's PC runs: XP, or Vista when `vista`.
const OsRelease& AdminPcRelease(bool vista);

OsFamily FamilyOf(const OsRelease& os);
inline constexpr int kFamilyCount = 7;

/// Windows' own folder: "C:\WINNT" (NT 4, 2000), "C:\WINDOWS" (XP, 2003), "C:\Windows" (later).
std::string SystemRootOf(OsFamily family);
/// The name of the system folder inside it ("system32", written "System32" from Vista on).
std::string System32Of(OsFamily family);
/// A short name for people: "Windows XP", "Windows Server 2003", "Windows 10 Pro", ...
std::string FriendlyOsName(std::string_view productName, std::string_view version,
                           std::string_view build);

/// Internet Explorer 11 (Windows 8.1 and later) keeps its caches in INetCache and INetCookies.
bool HasInetCache(const OsRelease& os);

/// Windows 10 and later also carry their major and minor numbers as DWORDs.
bool IsWindows10OrLater(const OsRelease& os);

}  // namespace lw::labgen
