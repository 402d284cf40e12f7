/*
 * Describes the Windows releases the lab can install and answers questions about them. It gives
 * the family a version belongs to, where the system folders are, and whether a release is Windows
 * 10 or later. It also builds a name for people to read. OsReleases is one static table built on
 * first use. AdminPcRelease picks two of its rows by position, and FamilyOf classifies rows by
 * version text alone.
 */
#include "platform/lab/generator/OsCatalog.h"

#include <charconv>

namespace lw::labgen {

const std::vector<OsRelease>& OsReleases() {
  // Weights follow a network that has grown over twenty years: mostly XP and 7, a tail of NT 4
  // and 2000 nobody dared to retire, and the newest machines of the last refresh.
  static const std::vector<OsRelease> kReleases = {
      {"4.0", "1381", "Microsoft Windows NT", "Microsoft Windows NT Workstation", "Service Pack 6",
       "", "", false, 0, 3, 0},
      {"4.0", "1381", "Microsoft Windows NT", "Microsoft Windows NT Server", "Service Pack 6", "",
       "", true, 0, 1, 1},
      {"5.0", "2195", "Microsoft Windows 2000", "Microsoft Windows 2000 Professional",
       "Service Pack 4", "", "", false, 0, 6, 0},
      {"5.0", "2195", "Microsoft Windows 2000", "Microsoft Windows 2000 Server", "Service Pack 4",
       "", "", true, 0, 1, 3},
      {"5.1", "2600", "Microsoft Windows XP", "Microsoft Windows XP Professional", "Service Pack 2",
       "", "", false, 0, 8, 0},
      {"5.1", "2600", "Microsoft Windows XP", "Microsoft Windows XP Professional", "Service Pack 3",
       "", "", false, 0, 18, 0},
      {"5.2", "3790", "Microsoft Windows Server 2003",
       "Microsoft(R) Windows(R) Server 2003, Standard Edition", "Service Pack 2", "", "", true, 20,
       2, 4},
      {"5.2", "3790", "Microsoft Windows Server 2003 R2",
       "Microsoft(R) Windows(R) Server 2003, Enterprise Edition", "Service Pack 2", "", "", true,
       40, 1, 3},
      {"6.0", "6002", "Windows Vista (TM) Business", "Microsoft Windows Vista Business",
       "Service Pack 2", "Business", "", false, 20, 5, 0},
      {"6.0", "6001", "Windows Vista (TM) Enterprise", "Microsoft Windows Vista Enterprise",
       "Service Pack 1", "Enterprise", "", false, 20, 2, 0},
      {"6.0", "6002", "Windows Server (R) 2008 Standard", "Microsoft Windows Server 2008 Standard",
       "Service Pack 2", "ServerStandard", "", true, 50, 1, 1},
      {"6.1", "7601", "Windows 7 Professional", "Microsoft Windows 7 Professional",
       "Service Pack 1", "Professional", "", false, 60, 15, 0},
      {"6.1", "7600", "Windows 7 Enterprise", "Microsoft Windows 7 Enterprise", "", "Enterprise",
       "", false, 60, 5, 0},
      {"6.1", "7601", "Windows Server 2008 R2 Standard",
       "Microsoft Windows Server 2008 R2 Standard", "Service Pack 1", "ServerStandard", "", true,
       100, 2, 4},
      {"6.2", "9200", "Windows 8 Pro", "Microsoft Windows 8 Pro", "", "Professional", "", false, 70,
       2, 0},
      {"6.2", "9200", "Windows Server 2012 Standard", "Microsoft Windows Server 2012 Standard", "",
       "ServerStandard", "", true, 100, 1, 0},
      {"6.3", "9600", "Windows 8.1 Pro", "Microsoft Windows 8.1 Pro", "", "Professional", "", false,
       80, 2, 0},
      {"6.3", "9600", "Windows Server 2012 R2 Standard",
       "Microsoft Windows Server 2012 R2 Standard", "", "ServerStandard", "", true, 100, 1, 2},
      {"6.3", "19045", "Windows 10 Pro", "Microsoft Windows 10 Pro", "", "Professional", "22H2",
       false, 90, 8, 0},
      {"6.3", "19044", "Windows 10 Enterprise", "Microsoft Windows 10 Enterprise", "", "Enterprise",
       "21H2", false, 90, 4, 0},
      // Windows 11 still calls itself "Windows 10" in ProductName; only the build tells.
      {"6.3", "22631", "Windows 10 Pro", "Microsoft Windows 11 Pro", "", "Professional", "23H2",
       false, 100, 2, 0},
      {"6.3", "14393", "Windows Server 2016 Standard", "Microsoft Windows Server 2016 Standard", "",
       "ServerStandard", "1607", true, 100, 1, 1},
      {"6.3", "17763", "Windows Server 2019 Standard", "Microsoft Windows Server 2019 Standard", "",
       "ServerStandard", "1809", true, 100, 1, 1},
  };
  return kReleases;
}

const OsRelease& AdminPcRelease(bool vista) {
  const auto& releases = OsReleases();
  // Rows are chosen by index, so inserting or reordering rows before the Vista Business row
  // changes which releases the admin PCs get.
  return vista ? releases[8] : releases[5];  // Vista Business SP2, XP Professional SP3
}

// Only the version text decides. Every 6.2 and 6.3 row maps to Later, including Windows 10, 11 and
// Server 2016 and 2019, and so does any unlisted version.
OsFamily FamilyOf(const OsRelease& os) {
  const std::string_view v = os.version;
  if (v == "4.0") return OsFamily::Nt4;
  if (v == "5.0") return OsFamily::Win2000;
  if (v == "5.1") return OsFamily::Xp;
  if (v == "5.2") return OsFamily::Server2003;
  if (v == "6.0") return OsFamily::Vista;
  if (v == "6.1") return OsFamily::Win7;
  return OsFamily::Later;
}

// NT 4 and 2000 install to WINNT, XP and Server 2003 to upper-case WINDOWS, and Vista onward to
// Windows.
std::string SystemRootOf(OsFamily family) {
  switch (family) {
    case OsFamily::Nt4:
    case OsFamily::Win2000:
      return "C:\\WINNT";
    case OsFamily::Xp:
    case OsFamily::Server2003:
      return "C:\\WINDOWS";
    default:
      return "C:\\Windows";
  }
}

// The folder name is capitalised from Vista on and lower case before it.
std::string System32Of(OsFamily family) {
  return family >= OsFamily::Vista ? "System32" : "system32";
}

bool HasInetCache(const OsRelease& os) {
  // This is a plain string comparison: "6.3" passes, while "6.2" and every earlier version in the
  // table fail.
  return os.version >= "6.3";
}

bool IsWindows10OrLater(const OsRelease& os) {
  // Only the Windows 10, 11 and Server 2016 and 2019 rows carry a display version, so an empty one
  // means an older release.
  return !os.displayVersion.empty();
}

std::string FriendlyOsName(std::string_view productName, std::string_view version,
                           std::string_view build) {
  // Strips a leading "Microsoft " and every " (TM)" and " (R)". "Windows Vista (TM) Business"
  // becomes "Windows Vista Business", and "Microsoft Windows NT" becomes "Windows NT", which then
  // gets its version appended to give "Windows NT 4.0".
  std::string name(productName);
  auto erase = [&name](std::string_view part) {
    for (auto pos = name.find(part); pos != std::string::npos; pos = name.find(part)) {
      name.erase(pos, part.size());
    }
  };
  if (name.rfind("Microsoft ", 0) == 0) name.erase(0, 10);
  erase(" (TM)");
  erase(" (R)");
  unsigned buildNumber = 0;
  std::from_chars(build.data(), build.data() + build.size(), buildNumber);
  // from_chars leaves the build at 0 when it is not a number, so only a readable build of 22000 or
  // more triggers the rename. Offset 8 is just past "Windows ", so "Windows 10 Pro" with build
  // 22631 becomes "Windows 11 Pro".
  if (buildNumber >= 22000 && name.rfind("Windows 10", 0) == 0) name.replace(8, 2, "11");
  if (name == "Windows NT") name = "Windows NT " + std::string(version);
  // An empty product name falls back to a name looked up by version. An unknown version gives
  // "Windows " plus the version, for example "Windows 10.0".
  if (!name.empty()) return name;
  static const std::pair<std::string_view, std::string_view> kByVersion[] = {
      {"4.0", "Windows NT 4.0"},      {"5.0", "Windows 2000"},        {"5.1", "Windows XP"},
      {"5.2", "Windows Server 2003"}, {"6.0", "Windows Vista"},       {"6.1", "Windows 7"},
      {"6.2", "Windows 8"},           {"6.3", "Windows 8.1 or later"}};
  for (const auto& [v, text] : kByVersion) {
    if (v == version) return std::string(text);
  }
  return "Windows " + std::string(version);
}

}  // namespace lw::labgen
