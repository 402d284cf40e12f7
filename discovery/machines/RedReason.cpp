#include "discovery/machines/RedReason.h"

namespace lw::discovery {

std::string RedMachineReason(const MachineRecord& record) {
  if (!record.IsRed()) return {};
  if (!record.redReason.empty()) return record.redReason;
  // Typed in or found behind an address: red until a scan has checked it.
  if (!record.scanDate)
    return "Not scanned yet: scan it to check that its remote registry answers.";
  return "Remote registry not reached at its last scan.";
}

}  // namespace lw::discovery
