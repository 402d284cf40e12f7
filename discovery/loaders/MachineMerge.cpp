/*
 * Maps a scan's MachineDetails onto a MachineRecord. ScannedRecord sets the names and lets
 * MergeRescan in Refresh mode fill the rest, so new records and rescanned ones share one field
 * mapping.
 */
#include "discovery/loaders/MachineMerge.h"

#include "tables/DateTime.h"

namespace lw::discovery {
namespace {

// In Update mode, a new value equal to T{} (an empty text, a zero) leaves the field as it was.
template <typename T>
void Take(T& field, const T& value, RescanMode mode) {
  if (mode == RescanMode::Refresh || value != T{}) field = value;
}

}  // namespace

MachineRecord ScannedRecord(std::string_view provider, std::string_view domain,
                            std::string_view machine, const MachineDetails& details, double now) {
  MachineRecord record;
  record.provider = provider;
  record.domain = domain;
  record.machine = machine;
  record.flags = details.DataContentFlag;
  MergeRescan(record, details, RescanMode::Refresh, now);
  return record;
}

void MergeRescan(MachineRecord& r, const MachineDetails& d, RescanMode mode, double now) {
  if (mode == RescanMode::Refresh) {
    r.flags = d.DataContentFlag;
  } else {
    // Example: old Scanned|IPAddress|Disconnected with new Scanned|Description gives
    // Scanned|Description|IPAddress. The disconnected bit is cleared because the new mask lacks
    // it.
    r.flags = ((d.DataContentFlag | r.flags) & ~std::uint32_t{kContentDisconnected}) |
              (d.DataContentFlag & kContentDisconnected);
  }
  // IsRed is asked only after the flags are rewritten, so it judges the merged record; a record
  // that is not red loses any old reason.
  r.redReason = r.IsRed() ? d.RedReason : std::string();
  if (!d.Description.empty()) r.description = d.Description;
  Take(r.ipAddress, d.IPAddress, mode);
  Take(r.timeOfDay, d.TimeOfDay, mode);
  Take(r.productId, d.ProductID, mode);
  Take(r.osVersion, d.OSVersion, mode);
  Take(r.servicePack, d.ServicePack, mode);
  Take(r.installDate, d.InstallDate, mode);
  Take(r.buildNumber, d.BuildNumber, mode);
  Take(r.osType, d.OSType, mode);
  Take(r.biosSerialNumber, d.BIOSSerialNumber, mode);
  Take(r.monitorType, d.MonitorType, mode);
  Take(r.physicalMemory, d.PhysicalMemory, mode);
  Take(r.macAddress, d.MACAddress, mode);
  Take(r.computerSystemProductName, d.ComputerSystemProductName, mode);
  Take(r.processor, d.Processor, mode);
  Take(r.currentUsers, d.CurrentUsers, mode);
  Take(r.installedApps, d.InstalledApps, mode);
  r.scanDate = tables::DateOf(now);
  r.lastUpdateDateTime = now;
}

}  // namespace lw::discovery
