#pragma once

#include <filesystem>
#include <vector>

#include "app/cli/MachineNames.h"
#include "tables/Table.h"

namespace lw::platform::lab {
class Lab;
}

// The machine queue a run takes: built from the command line, a saved queue (.mdf), a failed
// computers list (.fcl) or every machine of the lab.
namespace lw::app::cli {

void AppendMachines(tables::Table& queue, const std::vector<QueuedMachine>& machines);

/// Every machine of the lab in the order of its lab.json, with its domain.
std::vector<QueuedMachine> LabMachines(const platform::lab::Lab& lab);

/// Replaces the queue's rows with the file's. Throws UsageError naming the file when it cannot
/// be read or is not a machine queue.
void LoadMachineQueueFile(tables::Table& queue, const std::filesystem::path& file);

/// Replaces the table's rows with the failed computers list. Throws UsageError naming the file
/// when it cannot be read or is not a failed computers list.
void LoadFailedComputersFile(tables::Table& failed, const std::filesystem::path& file);

/// The machines of the queue in row order.
std::vector<QueuedMachine> QueueMachines(const tables::Table& queue);

}  // namespace lw::app::cli
