#pragma once

#include <cstdint>

// The bits of a DataContentFlag: which details a scan collects and a record holds.
namespace lw::discovery::DataContent {

inline constexpr std::uint32_t kAlways = 0x1;  // the record comes from a scan or a manual entry
inline constexpr std::uint32_t kDescription = 0x2;
inline constexpr std::uint32_t kIPAddress = 0x4;
inline constexpr std::uint32_t kTimeOfDay = 0x8;
inline constexpr std::uint32_t kProductID = 0x10;
inline constexpr std::uint32_t kOSVersion = 0x20;
inline constexpr std::uint32_t kServicePack = 0x40;
inline constexpr std::uint32_t kInstallDate = 0x80;
inline constexpr std::uint32_t kBuildNumber = 0x100;
inline constexpr std::uint32_t kMACAddress = 0x200;
inline constexpr std::uint32_t kOSType = 0x400;
inline constexpr std::uint32_t kBIOSSerialNumber = 0x800;
inline constexpr std::uint32_t kMonitorType = 0x1000;
inline constexpr std::uint32_t kPhysicalMemory = 0x2000;
inline constexpr std::uint32_t kComputerSystemProductName = 0x4000;
inline constexpr std::uint32_t kProcessor = 0x8000;
inline constexpr std::uint32_t kCurrentUsers = 0x10000;
inline constexpr std::uint32_t kInstalledApps = 0x20000;
inline constexpr std::uint32_t kUseWMI = 0x40000;
inline constexpr std::uint32_t kDisconnected = 0x80000;  // registry unreachable: a red machine

/// Every detail and WMI: what "all options" asks for.
inline constexpr std::uint32_t kAllDetails = 0x7FFFF;

}  // namespace lw::discovery::DataContent
