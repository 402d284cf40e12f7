#pragma once

#include <string_view>

#include "discovery/details/MachineDetails.h"
#include "discovery/machines/MachineTable.h"

// How a scan's details become a machine record: a new record, or a known one rewritten.
namespace lw::discovery {

/// A record of a machine a scan found: DataContentFlag = the mask the scan used (red when its
/// registry did not answer), the names, the details, ScanDate = the day of `now`,
/// LastUpdateDateTime = `now`.
MachineRecord ScannedRecord(std::string_view provider, std::string_view domain,
                            std::string_view machine, const MachineDetails& details, double now);

enum class RescanMode {
  /// Every detail takes the new value, also when empty; the flag is the new mask.
  Refresh,
  /// A detail changes only when the new value is not empty; the flag is the new mask OR the old
  /// one, with the disconnected bit taken from the new mask.
  Update,
};

/// Rewrites a known record with a rescan's details. In both modes the description changes only
/// when a non-empty one was read; ScanDate and LastUpdateDateTime become those of `now`.
void MergeRescan(MachineRecord& record, const MachineDetails& details, RescanMode mode, double now);

}  // namespace lw::discovery
