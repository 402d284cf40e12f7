#include "adminlib/OsFacts.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <vector>

#include "adminlib/LastError.h"
#include "adminlib/MachineContext.h"
#include "adminlib/MachineNames.h"
#include "adminlib/VktRegistry.h"

namespace lw::adminlib {
namespace {

using platform::OsVersionInfo;

constexpr const char* kVersionKey = "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kWow64Key = "\\Software\\Wow6432Node";
constexpr const char* kPcmciaKey = "\\SYSTEM\\CurrentControlSet\\Services\\Pcmcia";
constexpr const char* kProductOptionsKey = "\\SYSTEM\\CurrentControlSet\\Control\\ProductOptions";
constexpr const char* kPhysicalMemoryKey =
    "\\HARDWARE\\RESOURCEMAP\\System Resources\\Physical Memory";

// Days from 1899-12-30 (day 0 of the program's date-time values) to 1970-01-01.
constexpr double kUnixEpochDays = 25569.0;
constexpr double kSecondsPerDay = 86400.0;

/// A decimal number, or 0 when the text is not one.
std::uint32_t DecimalOrZero(std::string_view text) {
  std::uint32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size() || text.empty()) return 0;
  return value;
}

/// The NT family's kinds, the same whether the numbers come from the system or from a registry.
OsKind NtKind(std::uint32_t major, std::uint32_t minor) {
  switch (major) {
    case 3:
      return OsKind::WindowsNT3;
    case 4:
      return OsKind::WindowsNT4;
    case 5:
      switch (minor) {
        case 0:
          return OsKind::Windows2000;
        case 1:
          return OsKind::WindowsXP;
        case 2:
          return OsKind::Windows2003;
        default:
          return OsKind::Unknown;
      }
    case 6:
      return OsKind::WindowsVista;
    default:
      return OsKind::Unknown;
  }
}

/// A registry object on HKEY_LOCAL_MACHINE of `machine`, read access; false when the connection
/// failed (recorded by Connect).
bool ConnectMachine(TVktRegistry& registry, std::string_view machine) {
  registry.SetRootKey(platform::kHKeyLocalMachine);
  return registry.Connect(ToUncMachineName(machine));
}

bool IsKindOnRoot(platform::Platform& p, platform::HKey root, OsKind wanted, bool* is64Bit) {
  if (is64Bit) *is64Bit = false;
  OsKind kind = OsKind::Unknown;
  if (!GetOSKindFromRoot(p, root, kind) || kind != wanted) return false;
  if (is64Bit) *is64Bit = Is64BitWindows(p, root);
  return true;
}

bool IsKind(MachineContext& machine, OsKind wanted, bool* is64Bit) {
  if (is64Bit) *is64Bit = false;
  OsKind kind = OsKind::Unknown;
  if (!GetRemoteOSKind(machine, kind) || kind != wanted) return false;
  if (is64Bit) {
    TVktRegistry registry(machine.Platform(), platform::kKeyRead);
    *is64Bit = ConnectMachine(registry, machine.Machine()) &&
               Is64BitWindows(machine.Platform(), registry.RootKey());
  }
  return true;
}

bool IsKind(platform::Platform& p, std::string_view machine, OsKind wanted, bool* is64Bit) {
  MachineContext context(p, machine);
  return IsKind(context, wanted, is64Bit);
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::toupper(static_cast<unsigned char>(x)) ==
           std::toupper(static_cast<unsigned char>(y));
  });
}

}  // namespace

const char* OsKindName(OsKind kind) {
  static constexpr std::array<const char*, 11> kNames = {"Unknown Operating System",
                                                         "Windows 32s",
                                                         "Windows NT3",
                                                         "Windows NT4",
                                                         "Windows 2000",
                                                         "Windows 95",
                                                         "Windows 98",
                                                         "Windows Me",
                                                         "Windows XP",
                                                         "Windows 2003",
                                                         "Windows Vista"};
  const auto index = static_cast<std::size_t>(kind);
  return index < kNames.size() ? kNames[index] : kNames[0];
}

OsKind OsKindOfVersion(const OsVersionInfo& version) {
  switch (version.platform) {
    case OsVersionInfo::PlatformId::Win32s:
      return OsKind::Windows32s;
    case OsVersionInfo::PlatformId::Windows9x:
      if (version.major != 4) return OsKind::Unknown;
      if (version.minor < 10) return OsKind::Windows95;
      if (version.minor < 90) return OsKind::Windows98;
      if (version.minor < 100) return OsKind::WindowsMe;
      return OsKind::Unknown;
    case OsVersionInfo::PlatformId::WindowsNT:
      return NtKind(version.major, version.minor);
  }
  return OsKind::Unknown;
}

OsKind OsKindOfCurrentVersion(std::string_view currentVersion) {
  const std::size_t dot = currentVersion.find('.');
  if (dot == std::string_view::npos) return NtKind(0, 0);
  std::string_view minor = currentVersion.substr(dot + 1);
  minor = minor.substr(0, minor.find('.'));
  return NtKind(DecimalOrZero(currentVersion.substr(0, dot)), DecimalOrZero(minor));
}

OsKind GetLocalOSKind(platform::Platform& p) {
  return OsKindOfVersion(p.system->OsVersion());
}

bool GetRemoteOSKind(platform::Platform& p, std::string_view machine, OsKind& kind) {
  MachineContext context(p, machine);
  return GetRemoteOSKind(context, kind);
}

bool GetRemoteOSKind(MachineContext& machine, OsKind& kind) {
  if (machine.os) {
    kind = machine.os->kind;
    return true;
  }
  kind = OsKind::Unknown;
  TVktRegistry registry(machine.Platform(), platform::kKeyRead);
  if (!ConnectMachine(registry, machine.Machine())) return false;
  // A machine that could not be asked is asked again next time, and so is a version that could
  // not be read: the registry remembers a definite answer, so asking again costs nothing then.
  if (!GetOSKindFromRoot(machine.Platform(), registry.RootKey(), kind)) return false;
  if (kind != OsKind::Unknown) machine.os = MachineContext::OsFacts{kind};
  return true;
}

bool GetOSKindFromRoot(platform::Platform& p, platform::HKey root, OsKind& kind) {
  kind = OsKind::Unknown;
  TVktRegistry registry(p, platform::kKeyRead);
  registry.SetRootKey(root);
  if (!registry.OpenKeyReadOnly(kVersionKey)) return false;
  std::string currentVersion;
  if (registry.ReadStringEx("CurrentVersion", currentVersion)) {
    kind = OsKindOfCurrentVersion(currentVersion);
  }
  return true;
}

bool IsWindowsNT4(platform::Platform& p, std::string_view machine) {
  return IsKind(p, machine, OsKind::WindowsNT4, nullptr);
}

bool IsWindows2000(platform::Platform& p, std::string_view machine) {
  return IsKind(p, machine, OsKind::Windows2000, nullptr);
}

bool IsWindowsXP(platform::Platform& p, std::string_view machine, bool* is64Bit) {
  return IsKind(p, machine, OsKind::WindowsXP, is64Bit);
}

bool IsWindows2003(platform::Platform& p, std::string_view machine, bool* is64Bit) {
  return IsKind(p, machine, OsKind::Windows2003, is64Bit);
}

bool IsWindowsVista(platform::Platform& p, std::string_view machine, bool* is64Bit) {
  return IsKind(p, machine, OsKind::WindowsVista, is64Bit);
}

bool IsWindowsVista(platform::Platform& p, platform::HKey root, bool* is64Bit) {
  return IsKindOnRoot(p, root, OsKind::WindowsVista, is64Bit);
}

bool IsWindowsNT4(MachineContext& machine) {
  return IsKind(machine, OsKind::WindowsNT4, nullptr);
}

bool IsWindows2000(MachineContext& machine) {
  return IsKind(machine, OsKind::Windows2000, nullptr);
}

bool IsWindowsXP(MachineContext& machine, bool* is64Bit) {
  return IsKind(machine, OsKind::WindowsXP, is64Bit);
}

bool IsWindows2003(MachineContext& machine, bool* is64Bit) {
  return IsKind(machine, OsKind::Windows2003, is64Bit);
}

bool IsWindowsVista(MachineContext& machine, bool* is64Bit) {
  return IsKind(machine, OsKind::WindowsVista, is64Bit);
}

bool Is64BitWindows(platform::Platform& p, platform::HKey root) {
  TVktRegistry registry(p, platform::kKeyRead);
  registry.SetRootKey(root);
  return registry.OpenKey(kWow64Key, false);
}

bool GetMachineType(platform::Platform& p, std::string_view machine, std::string& text) {
  text.clear();
  TVktRegistry connection(p, platform::kKeyRead);
  if (!ConnectMachine(connection, machine)) return false;
  return GetMachineTypeFromRoot(p, connection.RootKey(), text);
}

bool GetMachineTypeFromRoot(platform::Platform& p, platform::HKey root, std::string& text) {
  text.clear();
  TVktRegistry registry(p, platform::kKeyRead);
  registry.SetRootKey(root);
  if (!registry.OpenKeyReadOnly(kPcmciaKey)) return false;
  std::int32_t start = -1;
  const bool laptop = registry.ReadIntegerEx("Start", start) && start == 0;
  if (laptop) {
    text = "Laptop";
    return true;
  }
  std::string productType;
  if (!registry.OpenKeyReadOnly(kProductOptionsKey) ||
      !registry.ReadStringEx("ProductType", productType)) {
    return false;
  }
  text = EqualsIgnoringCase(productType, "WINNT") ? "Workstation" : "Server";
  return true;
}

bool GetPhysicalMemoryMB(platform::Platform& p, std::string_view machine,
                         std::uint32_t& megabytes) {
  TVktRegistry connection(p, platform::kKeyRead);
  if (!ConnectMachine(connection, machine)) return false;
  return GetPhysicalMemoryMBFromRoot(p, connection.RootKey(), megabytes);
}

bool GetPhysicalMemoryMBFromRoot(platform::Platform& p, platform::HKey root,
                                 std::uint32_t& megabytes) {
  constexpr const char* kValue = ".Translated";
  TVktRegistry registry(p, platform::kKeyRead);
  registry.SetRootKey(root);
  if (!registry.OpenKeyReadOnly(kPhysicalMemoryKey)) return false;
  const int size = registry.GetDataSize(kValue);
  // A missing list is a failure: there is nothing to tell the size from.
  if (size < 0) return false;
  if (size == 0 || (size & 0xFFFF) == 0) return true;
  std::vector<std::uint8_t> data(static_cast<std::size_t>(size));
  try {
    data.resize(static_cast<std::size_t>(registry.ReadBinaryData(kValue, data)));
  } catch (const ERegistryException& error) {
    SetLastErrorText(error.what());
    return false;
  }
  megabytes = PhysicalMemoryMBOfResourceList(data);
  return true;
}

std::uint32_t PhysicalMemoryMBOfResourceList(std::span<const std::uint8_t> data) {
  std::uint64_t length = 0;
  if (data.size() >= 4) {
    const auto last = data.last(4);
    length = last[0] | (last[1] << 8) | (last[2] << 16) | (std::uint64_t{last[3]} << 24);
  }
  // length / 1 MiB + 16.5, in units of 1/1048576 so the halfway case is exact.
  constexpr std::uint64_t kMiB = 1048576;
  const std::uint64_t scaled = length + 16 * kMiB + kMiB / 2;
  std::uint64_t whole = scaled / kMiB;
  const std::uint64_t rest = scaled % kMiB;
  if (rest > kMiB / 2 || (rest == kMiB / 2 && whole % 2 == 1)) ++whole;
  return static_cast<std::uint32_t>(whole);
}

double UnixTimeToDateTime(std::int64_t seconds) {
  return kUnixEpochDays + static_cast<double>(seconds) / kSecondsPerDay;
}

}  // namespace lw::adminlib
