#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/machines/DataContentFlag.h"
#include "platform/Platform.h"

namespace lw::discovery {

/// The details of one machine as a scan found them. Members carry the names of the machine
/// table's fields; a detail that was not asked for or whose source failed is empty (nullopt for
/// dates and numbers). Texts are not cut: the table cuts them to its field widths.
struct MachineDetails {
  /// The mask the scan used, with the disconnected bit set when the machine's registry could not
  /// be reached (a red machine) and cleared when it could.
  std::uint32_t DataContentFlag = kContentScanned;
  /// Whether the registry connection was tried at all (not for a plain scan without details).
  bool RegistryTried = false;
  /// Why the machine is red: the failed registry connection and its system text.
  std::string RedReason;

  std::string Description;  // empty also when the machine has no server comment
  std::string IPAddress;
  std::optional<double> TimeOfDay;  // date-time values: days since 1899-12-30
  std::string ProductID;
  std::string OSVersion;
  std::string ServicePack;
  std::optional<double> InstallDate;
  std::optional<std::int32_t> BuildNumber;
  std::string MACAddress;
  std::string OSType;
  std::string BIOSSerialNumber;
  std::string MonitorType;
  std::optional<std::int32_t> PhysicalMemory;
  std::string ComputerSystemProductName;
  std::string Processor;
  std::string CurrentUsers;
  std::string InstalledApps;  // one application per line, each ending with CR LF

  bool Disconnected() const { return (DataContentFlag & kContentDisconnected) != 0; }
};

/// Why a machine whose registry connection failed with `code` is red: the check, the system's
/// text of the code and what it usually means.
std::string RegistryUnreachableReason(platform::WinError code);

/// When the machine's registry is connected to decide whether it is red.
enum class RegistryConnect {
  WhenDetailsAsked,  // scans: only when the mask asks for more than bit 0x1
  Always,            // refresh, update and fetch of a known machine: always, bit 0x1 added
};

/// The stages a collection reports before its slow steps (the machine-status message).
enum class DetailStage { ExtraInformation = 1, WmiInformation = 2, InstalledApps = 3 };
using DetailStageReport = std::function<void(DetailStage stage)>;

/// Accounts that never appear among a machine's current users.
inline constexpr std::string_view kHiddenCurrentUsers = "TSMADMIN,SMSLOGONSVC,ITSADM,MANAGEX";

/// Collects the details `mask` asks for of `machine` (with or without two leading backslashes):
/// connects to its registry as `connect` says, then reads each detail in the fixed order
/// (Description, IPAddress, TimeOfDay, ProductID, OSVersion, ServicePack, InstallDate,
/// BuildNumber, OSType, BIOSSerialNumber, MonitorType, PhysicalMemory, MACAddress,
/// ComputerSystemProductName, Processor, CurrentUsers, InstalledApps). A disconnected machine
/// yields only a description, which needs only its bit. A failing source leaves its detail empty,
/// or for a WMI detail the WMI text; it never stops the collection, and nothing is thrown.
/// Every connection is closed before it returns. Calls `onStage` before the IP address, the BIOS
/// serial number and the installed applications when those are collected.
MachineDetails CollectMachineDetails(platform::Platform& p, std::string_view machine,
                                     std::uint32_t mask, RegistryConnect connect,
                                     const DetailStageReport& onStage = {});

}  // namespace lw::discovery
