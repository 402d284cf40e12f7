/*
 * Walks an address range by reverse lookup, reporting each address as a stage, then replaces the
 * table with the machines found.
 */
#include "discovery/loaders/TLoadViaIPRangeDataSetThread.h"

#include "discovery/ranges/AddressWalk.h"

namespace lw::discovery {

void TLoadViaIPRangeDataSetThread::Execute() {
  ReportNetwork(providerName_);
  const AddressWalkResult walk = FindMachinesInRange(
      context_.platform, firstAddress_, lastAddress_, ignored_, StopToken(),
      [this](std::string_view address) { ReportStage(LoaderStage::IpRange, address); });
  if (!walk.ok) {
    summary_.nothingFound = true;
    summary_.error = walk.error;
    return;
  }
  // Refused names reach the summary even if a stop follows.
  total_ += static_cast<std::int32_t>(walk.found.size());
  summary_.refusedNames.insert(summary_.refusedNames.end(), walk.refused.begin(),
                               walk.refused.end());
  // Checked before ClearTable, so a stop during the walk keeps the old table.
  if (StopRequested()) return;
  if (walk.found.empty()) {
    summary_.nothingFound = true;
    summary_.error =
        "No address from " + firstAddress_ + " to " + lastAddress_ + " gave a machine name";
    return;
  }
  // Reached only when at least one machine was found.
  if (!ClearTable()) return;
  for (const FoundMachine& found : walk.found) {
    if (StopRequested()) return;
    if (!AddMachine(providerName_, domainName_, found.machine)) return;
  }
}

}  // namespace lw::discovery
