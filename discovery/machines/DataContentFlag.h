#pragma once

#include <cstdint>

namespace lw::discovery {

/// Bits of DataContentFlag, shared by the detail options, the scans and the tree.
enum DataContent : std::uint32_t {
  kContentScanned = 0x1,  // always set: the record comes from a scan or a manual entry
  kContentDescription = 0x2,
  kContentIPAddress = 0x4,
  kContentTimeOfDay = 0x8,
  kContentProductID = 0x10,
  kContentOSVersion = 0x20,
  kContentServicePack = 0x40,
  kContentInstallDate = 0x80,
  kContentBuildNumber = 0x100,
  kContentMACAddress = 0x200,
  kContentOSType = 0x400,
  kContentBIOSSerialNumber = 0x800,
  kContentMonitorType = 0x1000,
  kContentPhysicalMemory = 0x2000,
  kContentComputerSystemProductName = 0x4000,
  kContentProcessor = 0x8000,
  kContentCurrentUsers = 0x10000,
  kContentInstalledApps = 0x20000,
  kContentUseWMI = 0x40000,
  kContentDisconnected = 0x80000,  // the registry could not be reached: a red machine
};

/// Bits 0x2 to 0x10000: any of them gives a machine its Scan Date row.
inline constexpr std::uint32_t kContentDetailBits = 0x1FFFE;
/// A machine typed in by hand: red until it is scanned.
inline constexpr std::uint32_t kContentManualEntry = kContentScanned | kContentDisconnected;
/// Every detail and WMI: what "all options" asks for.
inline constexpr std::uint32_t kContentAllDetails = 0x7FFFF;

}  // namespace lw::discovery
