#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "discovery/machines/DataContentFlag.h"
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
  kFieldRedReason,  // why the machine is red: which check of its last scan failed
  kMachineFieldCount
};

/// The 26 fields in their stored order.
const std::vector<tables::FieldDef>& MachineDataFields();

/// The caption a field shows under (its label, or its name when it has none).
std::string_view MachineFieldLabel(std::size_t field);
/// Hidden fields are stored but neither shown as detail rows nor offered for filtering.
bool IsHiddenMachineField(std::size_t field);

/// One detail row: the bit that asks for it and the field it shows.
struct DetailRowField {
  std::uint32_t bit;
  std::size_t field;
};
/// The detail rows of a machine node in the order they are added (the Scan Date row and the
/// Installed Apps group follow them).
const std::array<DetailRowField, 15>& DetailRowFields();

}  // namespace lw::discovery
