#include "discovery/details/MachineDetails.h"

#include <vector>

#include "adminlib/Accounts.h"
#include "adminlib/ErrorMessageException.h"
#include "adminlib/MachineNames.h"
#include "adminlib/NetManagement.h"
#include "adminlib/OsFacts.h"
#include "adminlib/VktRegistry.h"
#include "discovery/Ping.h"
#include "discovery/details/DetailConversions.h"
#include "discovery/details/RegistryDetails.h"
#include "discovery/details/WmiDetail.h"

namespace lw::discovery {
namespace {

constexpr const char* kCurrentVersionKey = "\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
constexpr const char* kBiosQuery = "Select * from Win32_BIOS where PrimaryBIOS = true";
constexpr const char* kMonitorQuery = "Select * from Win32_DesktopMonitor";
constexpr const char* kComputerSystemQuery = "Select * from Win32_ComputerSystem";
constexpr const char* kProductQuery = "Select * from Win32_ComputerSystemProduct";
// The trailing blank is part of the query as the program has always sent it.
constexpr const char* kAdapterQuery =
    "SELECT * FROM Win32_NetworkAdapter WHERE AdapterType = 'Ethernet 802.3' ";

// A description needs only its bit: a machine whose registry did not answer the scan's own
// connection is asked once more.
std::string ReadDescription(platform::Platform& p, const std::string& unc, bool connected,
                            platform::HKey root) {
  if (connected) return ReadServerComment(p, root);
  adminlib::TVktRegistry own(p, platform::kKeyRead);
  own.SetRootKey(platform::kHKeyLocalMachine);
  return own.Connect(unc) ? ReadServerComment(p, own.RootKey()) : std::string();
}

std::optional<double> ReadTimeOfDay(platform::Platform& p, const std::string& unc) {
  try {
    double when = 0;
    if (adminlib::GetRemoteTimeOfDay(p, unc, when)) return when;
  } catch (const adminlib::EErrorMessageException&) {
    // No network-management library: the detail stays empty, the scan goes on.
  }
  return std::nullopt;
}

std::string ReadTransportMac(platform::Platform& p, const std::string& unc) {
  try {
    std::string mac;
    if (adminlib::GetMacAddress(p, unc, mac, true)) return mac;
  } catch (const adminlib::EErrorMessageException&) {
  }
  return {};
}

std::optional<std::int32_t> ReadPhysicalMemory(platform::Platform& p, const std::string& unc,
                                               bool useWmi, platform::HKey root) {
  if (useWmi) {
    std::vector<std::string> values;
    if (!ReadWmiRow(p, unc, kComputerSystemQuery, {"TotalPhysicalMemory"}, values).empty()) {
      return std::nullopt;
    }
    return KilobytesOfTotalPhysicalMemory(values.front());
  }
  std::uint32_t megabytes = 0;
  if (!adminlib::GetPhysicalMemoryMBFromRoot(p, root, megabytes) || megabytes == 0 ||
      megabytes > static_cast<std::uint32_t>(INT32_MAX)) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(megabytes);
}

std::string ReadProductName(platform::Platform& p, const std::string& unc) {
  std::vector<std::string> values;
  const std::string failure = ReadWmiRow(p, unc, kProductQuery, {"Vendor", "Name"}, values);
  return failure.empty() ? ProductNameText(values[0], values[1]) : failure;
}

std::string ReadCurrentUsers(platform::Platform& p, const std::string& unc) {
  std::vector<std::string> users;
  if (!adminlib::GetLoggedOnUsers(p, unc, users, false, kHiddenCurrentUsers)) return {};
  return CommaText(users);
}

}  // namespace

std::string RegistryUnreachableReason(platform::WinError code) {
  std::string reason = "Remote registry not reached (error " + std::to_string(code) + ": " +
                       platform::WindowsErrorText(code) + ")";
  if (code == platform::kErrorAccessDenied)
    reason += " You are not an administrator there: add alternate credentials for its domain.";
  else if (code == platform::kErrorBadNetPath)
    reason += " The machine is off or out of reach, or its Remote Registry service is stopped.";
  return reason;
}

MachineDetails CollectMachineDetails(platform::Platform& p, std::string_view machine,
                                     std::uint32_t mask, RegistryConnect connect,
                                     const DetailStageReport& onStage) {
  const std::string unc = adminlib::ToUncMachineName(machine);
  auto report = [&](DetailStage stage) {
    if (onStage) onStage(stage);
  };
  MachineDetails d;
  if (connect == RegistryConnect::Always) mask |= kContentScanned;

  adminlib::TVktRegistry hklm(p, platform::kKeyRead);
  hklm.SetRootKey(platform::kHKeyLocalMachine);
  bool connected = false;
  if (connect == RegistryConnect::Always || mask != kContentScanned) {
    d.RegistryTried = true;
    connected = hklm.Connect(unc);
    mask = connected ? mask & ~kContentDisconnected : mask | kContentDisconnected;
    if (!connected) d.RedReason = RegistryUnreachableReason(hklm.ConnectError());
  }
  d.DataContentFlag = mask;
  const platform::HKey root = hklm.RootKey();
  adminlib::TVktRegistry version(p, platform::kKeyRead);
  bool versionOpen = false;
  if (connected) {
    version.SetRootKey(root);
    versionOpen = version.OpenKeyReadOnly(kCurrentVersionKey);
  }

  auto wanted = [&](std::uint32_t bit) { return (mask & bit) && !(mask & kContentDisconnected); };
  const bool useWmi = (mask & kContentUseWMI) != 0;

  if (mask & kContentDescription) d.Description = ReadDescription(p, unc, connected, root);
  if (wanted(kContentIPAddress)) {
    report(DetailStage::ExtraInformation);
    if (!ResolveHostAddress(p, unc, &d.IPAddress)) d.IPAddress.clear();
  }
  if (wanted(kContentTimeOfDay)) d.TimeOfDay = ReadTimeOfDay(p, unc);
  if (versionOpen) {
    if (wanted(kContentProductID)) d.ProductID = StringOrEmpty(version, "ProductId");
    if (wanted(kContentOSVersion)) d.OSVersion = StringOrEmpty(version, "CurrentVersion");
    if (wanted(kContentServicePack)) d.ServicePack = StringOrEmpty(version, "CSDVersion");
    std::int32_t seconds = 0;
    if (wanted(kContentInstallDate) && version.ReadIntegerEx("InstallDate", seconds)) {
      // A DWORD of seconds: past 2038 it must not turn negative.
      d.InstallDate = adminlib::UnixTimeToDateTime(static_cast<std::uint32_t>(seconds));
    }
    if (wanted(kContentBuildNumber)) {
      d.BuildNumber = BuildNumberOfText(StringOrEmpty(version, "CurrentBuildNumber"));
    }
  }
  if (wanted(kContentOSType)) adminlib::GetMachineTypeFromRoot(p, root, d.OSType);
  if (wanted(kContentBIOSSerialNumber)) {
    report(DetailStage::WmiInformation);
    d.BIOSSerialNumber = ReadWmiProperty(p, unc, kBiosQuery, "SerialNumber");
  }
  if (wanted(kContentMonitorType))
    d.MonitorType = ReadWmiProperty(p, unc, kMonitorQuery, "MonitorType");
  if (wanted(kContentPhysicalMemory)) d.PhysicalMemory = ReadPhysicalMemory(p, unc, useWmi, root);
  if (wanted(kContentMACAddress)) {
    d.MACAddress =
        useWmi ? ReadWmiProperty(p, unc, kAdapterQuery, "MACAddress") : ReadTransportMac(p, unc);
  }
  if (wanted(kContentComputerSystemProductName))
    d.ComputerSystemProductName = ReadProductName(p, unc);
  if (wanted(kContentProcessor)) d.Processor = ReadProcessors(p, root);
  if (wanted(kContentCurrentUsers)) d.CurrentUsers = ReadCurrentUsers(p, unc);
  if (wanted(kContentInstalledApps)) {
    report(DetailStage::InstalledApps);
    d.InstalledApps = ReadInstalledApps(p, root);
  }
  return d;
}

}  // namespace lw::discovery
