#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tables/TableTypes.h"

// The machine table: one record per known machine, what the machine file (.nml) holds and what the
// tree shows. Field positions matter: renaming a tree node addresses the name fields by position.
namespace lw::discovery {

enum MachineField : std::size_t {
  kFieldId,
  kFieldNode,
  kFieldDataContentFlag,
  kFieldProviderName,
  kFieldDomainName,
  kFieldMachineName,
  kFieldDescription,
  kFieldIPAddress,
  kFieldTimeOfDay,
  kFieldProductID,
  kFieldOSVersion,
  kFieldServicePack,
  kFieldInstallDate,
  kFieldBuildNumber,
  kFieldOSType,
  kFieldBIOSSerialNumber,
  kFieldMonitorType,
  kFieldPhysicalMemory,
  kFieldMACAddress,
  kFieldComputerSystemProductName,
  kFieldProcessor,
  kFieldCurrentUsers,
  kFieldScanDate,
  kFieldInstalledApps,
  kFieldLastUpdateDateTime,
  kMachineFieldCount
};

/// The 25 fields in their stored order.
const std::vector<tables::FieldDef>& MachineDataFields();

/// The caption a field shows under (its label, or its name when it has none).
std::string_view MachineFieldLabel(std::size_t field);
/// Hidden fields are stored but neither shown as detail rows nor offered for filtering.
bool IsHiddenMachineField(std::size_t field);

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

/// One detail row: the bit that asks for it and the field it shows.
struct DetailRowField {
  std::uint32_t bit;
  std::size_t field;
};
/// The detail rows of a machine node in the order they are added (the Scan Date row and the
/// Installed Apps group follow them).
const std::array<DetailRowField, 15>& DetailRowFields();

}  // namespace lw::discovery
