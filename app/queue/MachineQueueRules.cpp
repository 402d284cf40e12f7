/*
 * Holds the queue rules: AppendNewMachines adds tree machines that are not queued yet,
 * QueueCommandsEnabled decides which queue commands are open, and QueuedCountText labels the row
 * count.
 */
#include "app/queue/MachineQueueRules.h"

#include <set>
#include <utility>

#include "app/results/RunTables.h"

namespace lw::app {

std::size_t AppendNewMachines(tables::Table& queue, const std::vector<TreeMachine>& machines,
                              bool includeRed) {
  // Seeded with the rows already queued; each machine added here is inserted too, so a pair listed
  // twice in machines is appended once.
  std::set<std::pair<std::string, std::string>> queued;
  for (std::size_t row = 0; row < queue.RecordCount(); ++row)
    queued.emplace(queue.TextAt(row, kDomainNameField), queue.TextAt(row, kMachineNameField));
  std::size_t added = 0;
  for (const TreeMachine& machine : machines) {
    // A skipped red machine claims no pair, so a later entry with the same pair can still be
    // added.
    if (!includeRed && (machine.dataContentFlag & kDisconnectedMachineFlag) != 0) continue;
    if (!queued.emplace(machine.domain, machine.machine).second) continue;
    AppendQueueRow(queue, machine.provider, machine.domain, machine.machine);
    ++added;
  }
  return added;
}

QueueCommandStates QueueCommandsEnabled(bool loaderRunning, std::size_t rows,
                                        std::size_t selectedRows) {
  QueueCommandStates states;
  states.deleteRows = !loaderRunning && rows > 0 && selectedRows > 0;
  states.load = !loaderRunning;
  states.merge = !loaderRunning && rows > 0;
  // Save depends only on having rows, so it stays open while the loader runs.
  states.save = rows > 0;
  return states;
}

std::string QueuedCountText(std::size_t rows) {
  return "Queued: " + std::to_string(rows);
}

}  // namespace lw::app
