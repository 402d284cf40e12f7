/*
 * Defines the machine table's column layout, the label shown for each column, the columns kept
 * hidden, and which column each detail content bit fills.
 */
#include "discovery/machines/MachineFields.h"

namespace lw::discovery {

using tables::FieldDef;
using tables::FieldType;

const std::vector<FieldDef>& MachineDataFields() {
  // Each entry gives name, type and size; the size is set only for strings, and is 0 for other
  // types. MachineFieldLabel reads labels by the same position, so a column added or moved here
  // needs its label at the same place.
  static const std::vector<FieldDef> fields{
      {"ID", FieldType::AutoInc, 0},
      {"Node", FieldType::Integer, 0},
      {"DataContentFlag", FieldType::Integer, 0},
      {"ProviderName", FieldType::String, 60},
      {"DomainName", FieldType::String, 60},
      {"MachineName", FieldType::String, 60},
      {"Description", FieldType::String, 80},
      {"IPAddress", FieldType::String, 20},
      {"TimeOfDay", FieldType::DateTime, 0},
      {"ProductID", FieldType::String, 20},
      {"OSVersion", FieldType::String, 20},
      {"ServicePack", FieldType::String, 20},
      {"InstallDate", FieldType::DateTime, 0},
      {"BuildNumber", FieldType::Integer, 0},
      {"OSType", FieldType::String, 20},
      {"BIOSSerialNumber", FieldType::String, 20},
      {"MonitorType", FieldType::String, 80},
      {"PhysicalMemory", FieldType::Integer, 0},
      {"MACAddress", FieldType::String, 60},
      {"ComputerSystemProductName", FieldType::String, 80},
      {"Processor", FieldType::String, 40},
      {"CurrentUsers", FieldType::String, 120},
      {"ScanDate", FieldType::Date, 0},
      {"InstalledApps", FieldType::Memo, 0},
      {"LastUpdateDateTime", FieldType::DateTime, 0},
      // Added after the first machine files: an older file loads with it empty.
      {"RedReason", FieldType::String, 255},
  };
  // The list is built once on the first call and then returned by reference.
  return fields;
}

std::string_view MachineFieldLabel(std::size_t field) {
  // Several labels differ from the stored names: for example, BIOSSerialNumber is shown as
  // "Computer Serial" and OSType as "Type".
  static constexpr std::array<std::string_view, kMachineFieldCount> labels{
      "ID",
      "Node",
      "DataContentFlag",
      "Provider",
      "Domain",
      "Machine",
      "Description",
      "IP Address",
      "Time Of Day",
      "Product ID",
      "OS-Version",
      "Service Pack",
      "Install Date",
      "Build Number",
      "Type",
      "Computer Serial",
      "Monitor Type",
      "Physical Memory",
      "MACAddress",
      "Computer Product Info",
      "Processor",
      "Current Users",
      "Scan Date",
      "Installed Apps",
      "LastUpdateDateTime",
      "Red Reason",
  };
  // An index past the last column gives an empty label rather than reading out of range.
  return field < labels.size() ? labels[field] : std::string_view{};
}

bool IsHiddenMachineField(std::size_t field) {
  // The bookkeeping columns are hidden: ID, Node, DataContentFlag, LastUpdateDateTime and
  // RedReason.
  return field == kFieldId || field == kFieldNode || field == kFieldDataContentFlag ||
         field == kFieldLastUpdateDateTime || field == kFieldRedReason;
}

// Each row pairs a detail bit with the single column it fills. Description, InstalledApps, UseWMI
// and Disconnected have no row, so only 15 of the bits appear. The rows are not in bit order:
// MACAddress, 0x200, comes after PhysicalMemory, 0x2000.
const std::array<DetailRowField, 15>& DetailRowFields() {
  static constexpr std::array<DetailRowField, 15> rows{{
      {kContentIPAddress, kFieldIPAddress},
      {kContentTimeOfDay, kFieldTimeOfDay},
      {kContentProductID, kFieldProductID},
      {kContentOSVersion, kFieldOSVersion},
      {kContentServicePack, kFieldServicePack},
      {kContentInstallDate, kFieldInstallDate},
      {kContentBuildNumber, kFieldBuildNumber},
      {kContentOSType, kFieldOSType},
      {kContentBIOSSerialNumber, kFieldBIOSSerialNumber},
      {kContentMonitorType, kFieldMonitorType},
      {kContentPhysicalMemory, kFieldPhysicalMemory},
      {kContentMACAddress, kFieldMACAddress},
      {kContentComputerSystemProductName, kFieldComputerSystemProductName},
      {kContentProcessor, kFieldProcessor},
      {kContentCurrentUsers, kFieldCurrentUsers},
  }};
  return rows;
}

}  // namespace lw::discovery
