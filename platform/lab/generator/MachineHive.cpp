/*
 * Builds a machine's HKEY_LOCAL_MACHINE from its Machine description and returns it as the bytes
 * of HKLM.reg. BuildMachineHive passes one HiveBuilder through seven writers. Each writer fills
 * one area: hardware, version and logon keys, the profile list, program and shell folders,
 * uninstall entries, or SYSTEM. Values are chosen by OS family, role and bitness.
 * MachineEnvironment, ProgramFilesOf and ProgramFiles32Of are used here as well, so shell folder
 * values and install locations agree with the environment, and PhysicalMemoryResourceList encodes
 * the RAM map as a binary resource list.
 */
#include "platform/lab/generator/MachineHive.h"

#include <algorithm>
#include <cstdio>

#include "platform/api/Security.h"
#include "platform/lab/generator/HiveBuilder.h"
#include "platform/lab/generator/ShellFolders.h"

namespace lw::labgen {
namespace {

constexpr const char* kCurrentVersion = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
constexpr const char* kNtCurrentVersion = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kServices = "SYSTEM\\CurrentControlSet\\Services\\";

// Returns the binary form of a SID string, or an empty vector when the text does not parse, so
// callers get an empty value instead of an error.
std::vector<std::uint8_t> SidBytes(const std::string& text) {
  const auto sid = platform::Sid::Parse(text);
  return sid ? sid->ToBytes() : std::vector<std::uint8_t>{};
}

// Appends the low `bytes` bytes of value, least significant first: PutLe(out, 0x1234, 2) appends
// 0x34 then 0x12. Higher bytes are dropped, so a value must fit its width.
void PutLe(std::vector<std::uint8_t>& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

bool IsServer(const Machine& m) {
  return m.role == Role::Server || m.role == Role::DomainController;
}

// A 64-bit Windows 7 machine with family 6, model 15 and stepping 11 gets "Intel64 Family 6 Model
// 15 Stepping 11". Server 2003 x64 uses EM64T instead, and 32-bit machines use x86.
std::string ProcessorIdentifier(const Machine& m) {
  const Processor& p = m.processor;
  std::string prefix = "x86";
  if (m.x64) prefix = m.family == OsFamily::Server2003 ? "EM64T" : "Intel64";
  return prefix + " Family " + std::to_string(p.family) + " Model " + std::to_string(p.model) +
         " Stepping " + std::to_string(p.stepping);
}

// Fills the Windows NT CurrentVersion key from the release record and the machine; m.os must be
// set. NT 4 gets only CurrentBuildNumber, while later families get both build values.
void WriteCurrentVersion(HiveBuilder& hive, const Machine& m) {
  const OsRelease& os = *m.os;
  KeyWriter key = hive.Key(kNtCurrentVersion);
  if (m.family != OsFamily::Nt4) key.Sz("CurrentBuild", os.build);
  key.Sz("CurrentBuildNumber", os.build)
      .Sz("CurrentType", m.processors > 1 ? "Multiprocessor Free" : "Uniprocessor Free")
      .Sz("CurrentVersion", os.version);
  // Releases without a service pack have an empty csdVersion and get no CSDVersion value at all.
  if (!os.csdVersion.empty()) key.Sz("CSDVersion", os.csdVersion);
  key.Dword("InstallDate", m.installDate)
      .Sz("ProductId", m.productId)
      .Sz("ProductName", os.productName)
      .Sz("RegisteredOrganization", m.organization)
      .Sz("RegisteredOwner", m.registeredOwner)
      .Sz("SoftwareType", "SYSTEM")
      .Sz("SystemRoot", SystemRootOf(m.family))
      .Sz("PathName", SystemRootOf(m.family));
  if (!os.editionId.empty()) key.Sz("EditionID", os.editionId);
  if (m.family >= OsFamily::Win7) key.Sz("InstallationType", os.server ? "Server" : "Client");
  // A display version marks Windows 10 and later. One containing 'H', such as "22H2", is written
  // as DisplayVersion with ReleaseId fixed at "2009". One such as "1607" becomes the ReleaseId
  // itself, and no DisplayVersion is written.
  if (IsWindows10OrLater(os)) {
    key.Dword("CurrentMajorVersionNumber", 10).Dword("CurrentMinorVersionNumber", 0);
    const bool halfYear = os.displayVersion.find('H') != std::string_view::npos;
    if (halfYear) key.Sz("DisplayVersion", os.displayVersion);
    key.Sz("ReleaseId", halfYear ? "2009" : os.displayVersion);
  }
}

void WriteLogonKeys(HiveBuilder& hive, const Machine& m) {
  hive.Key(std::string(kNtCurrentVersion) + "\\Winlogon")
      .Sz("AutoAdminLogon", "0")
      .Sz("CachedLogonsCount", "10")
      .Sz("DefaultDomainName", m.lastDomain)
      .Sz("DefaultUserName", m.lastUser)
      .Sz("LegalNoticeCaption", "")
      .Sz("LegalNoticeText", "")
      .Sz("ReportBootOk", "1")
      .Sz("Shell", "Explorer.exe")
      .Sz("Userinit", SystemRootOf(m.family) + "\\system32\\userinit.exe,");
  if (m.family < OsFamily::Vista) return;
  // From Vista on the logon screen remembers the last user here.
  const bool local = m.lastDomain == m.name;
  const std::string sam = m.lastDomain + "\\" + m.lastUser;
  hive.Key(std::string(kCurrentVersion) + "\\Authentication\\LogonUI")
      .Sz("LastLoggedOnProvider", "{60b78e88-ead8-445c-9cfd-0b87f74ea6cd}")
      .Sz("LastLoggedOnSAMUser", sam)
      .Sz("LastLoggedOnUser", local ? ".\\" + m.lastUser : sam);
}

// Root values depend on family: the Vista layout, the All Users and Default User names for 2000 to
// 2003, and nothing for NT 4. Then each profile gets a subkey named by its SID string.
void WriteProfileList(HiveBuilder& hive, const Machine& m) {
  const std::string path = std::string(kNtCurrentVersion) + "\\ProfileList";
  KeyWriter list = hive.Key(path);
  if (m.family >= OsFamily::Vista) {
    list.ExpandSz("Default", "%SystemDrive%\\Users\\Default")
        .ExpandSz("ProfilesDirectory", ProfilesDirectoryOf(m.family))
        .ExpandSz("ProgramData", "%SystemDrive%\\ProgramData")
        .ExpandSz("Public", "%SystemDrive%\\Users\\Public");
  } else if (m.family != OsFamily::Nt4) {
    list.Sz("AllUsersProfile", "All Users")
        .Sz("DefaultUserProfile", "Default User")
        .ExpandSz("ProfilesDirectory", ProfilesDirectoryOf(m.family));
  }
  for (const Profile& p : m.profiles) {
    KeyWriter key = hive.Key(path + "\\" + p.sid);
    // Service profiles get a shorter entry. Only S-1-5-18 gets Flags 12, a RefCount and a binary
    // Sid; other service SIDs get Flags 0 and no Sid.
    if (p.service) {
      key.Dword("Flags", p.sid == "S-1-5-18" ? 12 : 0)
          .Dword("State", 0)
          .ExpandSz("ProfileImagePath", p.imagePath);
      if (p.sid == "S-1-5-18") key.Dword("RefCount", 1).Binary("Sid", SidBytes(p.sid));
      continue;
    }
    key.ExpandSz("ProfileImagePath", p.imagePath)
        .Binary("Sid", SidBytes(p.sid))
        .Dword("Flags", 0)
        .Dword("State", 0)
        .Sz("CentralProfile", "");
    // NT 4 profiles carry no RefCount. Elsewhere it is 1 for a loaded profile and 0 otherwise.
    if (m.family != OsFamily::Nt4) key.Dword("RefCount", p.loaded ? 1 : 0);
  }
}

void WriteWindowsCurrentVersion(HiveBuilder& hive, const Machine& m) {
  KeyWriter key = hive.Key(kCurrentVersion);
  key.Sz("ProgramFilesDir", ProgramFilesOf(m))
      .Sz("CommonFilesDir", ProgramFilesOf(m) + "\\Common Files");
  // On a 32-bit machine ProgramFiles32Of equals ProgramFilesOf, so the (x86) values exist only on
  // x64, and the W6432 pair only from Windows 7 on.
  if (m.x64) {
    key.Sz("ProgramFilesDir (x86)", ProgramFiles32Of(m))
        .Sz("CommonFilesDir (x86)", ProgramFiles32Of(m) + "\\Common Files");
    if (m.family >= OsFamily::Win7) {
      key.Sz("ProgramW6432Dir", ProgramFilesOf(m))
          .Sz("CommonW6432Dir", ProgramFilesOf(m) + "\\Common Files");
    }
  }
  key.ExpandSz("DevicePath", "%SystemRoot%\\inf")
      .ExpandSz("MediaPathUnexpanded", "%SystemRoot%\\Media")
      .Sz("SM_AccessoriesName", "Accessories")
      .Sz("SM_GamesName", "Games");
  if (m.family != OsFamily::Nt4) key.ExpandSz("ProgramFilesPath", "%ProgramFiles%");
  if (m.family >= OsFamily::Xp) key.ExpandSz("WallPaperDir", "%SystemRoot%\\Web\\Wallpaper");
  if (m.x64) {
    hive.Key("SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion")
        .Sz("ProgramFilesDir", ProgramFiles32Of(m))
        .Sz("CommonFilesDir", ProgramFiles32Of(m) + "\\Common Files")
        .ExpandSz("DevicePath", "%SystemRoot%\\inf")
        .ExpandSz("MediaPathUnexpanded", "%SystemRoot%\\Media");
  }

  // Shell Folders gets each path expanded through MachineEnvironment, while User Shell Folders
  // keeps the unexpanded text. Both keys come from one list, so their value names match.
  const WindowsEnvironment env = MachineEnvironment(m);
  const auto folders = CommonShellFolders(m.family);
  const std::string explorer = std::string(kCurrentVersion) + "\\Explorer\\";
  KeyWriter expanded = hive.Key(explorer + "Shell Folders");
  KeyWriter unexpanded = hive.Key(explorer + "User Shell Folders");
  for (const auto& folder : folders) {
    expanded.Sz(folder.name, env.Expand(folder.path));
    unexpanded.ExpandSz(folder.name, folder.path);
  }
}

void WriteUninstall(HiveBuilder& hive, const Machine& m) {
  for (const InstalledApp& installed : m.apps) {
    const App& app = *installed.app;
    // 32-bit programs on a 64-bit Windows register in the 32-bit view.
    const bool wow = m.x64 && !app.x64;
    const std::string root =
        wow ? "SOFTWARE\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion" : kCurrentVersion;
    // A native program on x64 goes under Program Files, and anything else under ProgramFiles32Of.
    // On a 32-bit machine both resolve to C:\Program Files. InstallLocation then gets a trailing
    // backslash.
    const std::string folder =
        (wow || !m.x64 ? ProgramFiles32Of(m) : ProgramFilesOf(m)) + "\\" + std::string(app.folder);
    // A key starting with '{' marks a Windows Installer product, which uninstalls through MsiExec
    // with that key. Other programs get a quoted uninstall.exe path in their folder. app.key must
    // not be empty, because front() is read.
    const bool msi = app.key.front() == '{';
    KeyWriter key = hive.Key(root + "\\Uninstall\\" + std::string(app.key));
    key.Sz("DisplayName", app.displayName)
        .Sz("DisplayVersion", app.displayVersion)
        .Sz("Publisher", app.publisher)
        .Sz("InstallLocation", folder + "\\");
    // InstallDate is the yyyymmdd text chosen during planning, and it is written only from XP on.
    if (m.family >= OsFamily::Xp) key.Sz("InstallDate", installed.installDate);
    if (msi) {
      key.ExpandSz("UninstallString", "MsiExec.exe /X" + std::string(app.key))
          .Dword("NoModify", 1)
          .Dword("WindowsInstaller", 1);
    } else {
      key.Sz("UninstallString", "\"" + folder + "\\uninstall.exe\"");
    }
  }
}

void WriteSystem(HiveBuilder& hive, const Machine& m) {
  const std::string control = "SYSTEM\\CurrentControlSet\\Control\\";
  hive.Key(control + "ComputerName\\ActiveComputerName").Sz("ComputerName", m.name);
  hive.Key(control + "ComputerName\\ComputerName").Sz("ComputerName", m.name);
  // Domain controllers get LanmanNT, other servers ServerNT, and every other role WinNT.
  hive.Key(control + "ProductOptions")
      .Sz("ProductType", m.role == Role::DomainController ? "LanmanNT"
                         : IsServer(m)                    ? "ServerNT"
                                                          : "WinNT");

  KeyWriter env = hive.Key(control + "Session Manager\\Environment");
  env.ExpandSz("ComSpec", "%SystemRoot%\\system32\\cmd.exe");
  if (m.family >= OsFamily::Xp) env.Sz("FP_NO_HOST_CHECK", "NO");
  env.Sz("NUMBER_OF_PROCESSORS", std::to_string(m.processors)).Sz("OS", "Windows_NT");
  if (m.family <= OsFamily::Win2000)
    env.ExpandSz("Os2LibPath", "%SystemRoot%\\system32\\os2\\dll;");
  // Path grows by family: Wbem is added from XP and PowerShell from Windows 7, so a Windows 7
  // machine gets four entries.
  std::string path = "%SystemRoot%\\system32;%SystemRoot%";
  if (m.family >= OsFamily::Xp) path += ";%SystemRoot%\\System32\\Wbem";
  if (m.family >= OsFamily::Win7) path += ";%SYSTEMROOT%\\System32\\WindowsPowerShell\\v1.0\\";
  env.ExpandSz("Path", path);
  std::string pathext = ".COM;.EXE;.BAT;.CMD";
  if (m.family != OsFamily::Nt4) pathext += ";.VBS;.VBE;.JS;.JSE;.WSF;.WSH";
  if (m.family >= OsFamily::Vista) pathext += ";.MSC";
  env.Sz("PATHEXT", pathext);
  // Model and stepping are each masked to one byte and printed as two hex digits, so the text is
  // four characters and fits the buffer. Model 15 with stepping 11 gives "0f0b".
  char revision[8];
  std::snprintf(revision, sizeof revision, "%02x%02x", m.processor.model & 0xFF,
                m.processor.stepping & 0xFF);
  env.Sz("PROCESSOR_ARCHITECTURE", m.x64 ? "AMD64" : "x86")
      .Sz("PROCESSOR_IDENTIFIER", ProcessorIdentifier(m) + ", GenuineIntel")
      .Sz("PROCESSOR_LEVEL", std::to_string(m.processor.family))
      .Sz("PROCESSOR_REVISION", revision);
  if (m.family >= OsFamily::Win7) {
    env.ExpandSz("PSModulePath", "%SystemRoot%\\system32\\WindowsPowerShell\\v1.0\\Modules\\");
  }
  env.ExpandSz("TEMP", "%SystemRoot%\\TEMP").ExpandSz("TMP", "%SystemRoot%\\TEMP");
  if (m.family >= OsFamily::Vista) env.Sz("USERNAME", "SYSTEM");
  env.ExpandSz("windir", "%SystemRoot%");

  // Laptops planned as Boot get Start 0; a planned Disabled driver gets Start 4.
  if (m.pcmcia != PcmciaStart::Absent) {
    hive.Key(std::string(kServices) + "Pcmcia")
        .Dword("ErrorControl", 1)
        .Sz("Group", "System Bus Extender")
        .ExpandSz("ImagePath", "system32\\DRIVERS\\pcmcia.sys")
        .Dword("Start", m.pcmcia == PcmciaStart::Boot ? 0 : 4)
        .Dword("Type", 1);
  }
  if (m.hasRemoteRegistry) {
    // Running maps to start type 2 (automatic), Stopped to 3 (manual), and any other state to 4
    // (disabled).
    const std::uint32_t start = m.remoteRegistry == ServiceState::Running   ? 2
                                : m.remoteRegistry == ServiceState::Stopped ? 3
                                                                            : 4;
    KeyWriter service = hive.Key(std::string(kServices) + "RemoteRegistry");
    // Windows 2000 runs it as its own process under LocalSystem. Later families host it in svchost
    // under LocalService, and the svchost group changes at Vista.
    if (m.family == OsFamily::Win2000) {
      service.Sz("DisplayName", "Remote Registry Service")
          .ExpandSz("ImagePath", "%SystemRoot%\\system32\\regsvc.exe")
          .Sz("ObjectName", "LocalSystem")
          .Dword("Type", 0x10);
    } else {
      service.Sz("DisplayName", "Remote Registry")
          .ExpandSz("ImagePath", m.family >= OsFamily::Vista
                                     ? "%SystemRoot%\\system32\\svchost.exe -k regsvc"
                                     : "%SystemRoot%\\system32\\svchost.exe -k LocalService")
          .Sz("ObjectName", "NT AUTHORITY\\LocalService")
          .Dword("Type", 0x20)
          .MultiSz("DependOnService", {"RPCSS"})
          .Sz("Description",
              "Enables remote users to modify registry settings on this computer. If this service "
              "is stopped, the registry can be modified only by users on this computer.");
    }
    service.Dword("ErrorControl", 1).Dword("Start", start);
  }
  KeyWriter tcpip = hive.Key(std::string(kServices) + "Tcpip\\Parameters");
  tcpip.Sz("Hostname", m.name).Sz("NV Hostname", m.name).Sz("Domain", m.dnsDomain);
  // The LanmanServer comment is written only when the machine has one.
  if (!m.comment.empty()) {
    hive.Key(std::string(kServices) + "LanmanServer\\Parameters").Sz("srvcomment", m.comment);
  }
}

// Each processor gets a CentralProcessor subkey numbered from 0, all carrying the same processor
// data; the physical memory map follows.
void WriteHardware(HiveBuilder& hive, const Machine& m) {
  for (int i = 0; i < m.processors; ++i) {
    hive.Key("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\" + std::to_string(i))
        .Dword("~MHz", static_cast<std::uint32_t>(m.processor.mhz))
        .Sz("Identifier", ProcessorIdentifier(m))
        .Sz("ProcessorNameString", m.processor.name)
        .Sz("VendorIdentifier", "GenuineIntel");
  }
  // memoryMb is widened before the shift so that large sizes do not overflow: 4096 << 20 gives
  // 0x100000000 bytes.
  hive.Key("HARDWARE\\RESOURCEMAP\\System Resources\\Physical Memory")
      .Binary(".Translated",
              PhysicalMemoryResourceList(static_cast<std::uint64_t>(m.memoryMb) << 20, m.x64),
              platform::RegType::ResourceList);
}

}  // namespace

WindowsEnvironment MachineEnvironment(const Machine& m) {
  WindowsEnvironment env;
  env.Set("SystemDrive", "C:");
  env.Set("SystemRoot", SystemRootOf(m.family));
  env.Set("windir", SystemRootOf(m.family));
  env.Set("ProgramFiles", ProgramFilesOf(m));
  if (m.family != OsFamily::Nt4) env.Set("ALLUSERSPROFILE", AllUsersProfileOf(m.family));
  if (m.family >= OsFamily::Vista) {
    env.Set("ProgramData", "C:\\ProgramData");
    env.Set("PUBLIC", "C:\\Users\\Public");
  }
  return env;
}

// The machine is ignored: native programs always go to C:\Program Files.
std::string ProgramFilesOf(const Machine&) {
  return "C:\\Program Files";
}

std::string ProgramFiles32Of(const Machine& m) {
  return m.x64 ? "C:\\Program Files (x86)" : "C:\\Program Files";
}

// The first range is fixed. The second runs from 1 MB up to 64 KB below the lesser of the RAM size
// and 0xBFF00000. With 512 MB this gives two ranges: (0x1000, 0x9E000) and (0x100000, 0x1FEF0000).
std::vector<std::uint8_t> PhysicalMemoryResourceList(std::uint64_t bytes, bool x64) {
  // The firmware leaves the first page, the legacy hole below 1 MB and the PCI hole below 4 GB
  // out of the map.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges = {{0x1000, 0x9E000}};
  const std::uint64_t lowTop = std::min<std::uint64_t>(bytes, 0xBFF00000ULL) - 0x10000;
  ranges.emplace_back(0x100000, lowTop - 0x100000);
  // Only on x64 is RAM above the limit mapped from 4 GB up, in chunks of at most 2 GB so each
  // length fits four bytes. With 8 GB, 0x140100000 bytes remain, giving chunks of 0x80000000,
  // 0x80000000 and 0x40100000, five ranges in all.
  if (x64 && bytes > 0xBFF00000ULL) {
    std::uint64_t start = 0x100000000ULL;
    std::uint64_t left = bytes - 0xBFF00000ULL;
    while (left > 0) {
      const std::uint64_t length = std::min<std::uint64_t>(left, 0x80000000ULL);
      ranges.emplace_back(start, length);
      start += length;
      left -= length;
    }
  }
  // One full descriptor follows: a 20-byte header, then 16 bytes per memory range, so two ranges
  // make 52 bytes.
  std::vector<std::uint8_t> out;
  PutLe(out, 1, 4);  // CM_RESOURCE_LIST.Count
  PutLe(out, 0, 4);  // InterfaceType: Internal
  PutLe(out, 0, 4);  // BusNumber
  PutLe(out, 1, 2);  // PartialResourceList.Version
  PutLe(out, 1, 2);  // Revision
  PutLe(out, ranges.size(), 4);
  for (const auto& [start, length] : ranges) {
    out.push_back(3);  // CmResourceTypeMemory
    out.push_back(1);  // CmResourceShareDeviceExclusive
    PutLe(out, 0, 2);  // CM_RESOURCE_MEMORY_READ_WRITE
    PutLe(out, start, 8);
    PutLe(out, length, 4);
  }
  return out;
}

std::vector<std::uint8_t> BuildMachineHive(const Machine& m) {
  HiveBuilder hive("HKEY_LOCAL_MACHINE");
  WriteHardware(hive, m);
  WriteCurrentVersion(hive, m);
  WriteLogonKeys(hive, m);
  WriteProfileList(hive, m);
  WriteWindowsCurrentVersion(hive, m);
  WriteUninstall(hive, m);
  WriteSystem(hive, m);
  return hive.Export();
}

}  // namespace lw::labgen
