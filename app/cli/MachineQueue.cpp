#include "app/cli/MachineQueue.h"

#include <exception>
#include <string>
#include <string_view>

#include "app/cli/CliContext.h"
#include "app/results/RunTables.h"
#include "platform/lab/Lab.h"

namespace lw::app::cli {
namespace {

void LoadTableFile(tables::Table& table, const std::filesystem::path& file,
                   std::initializer_list<std::string_view> neededFields, std::string_view what) {
  if (!std::filesystem::exists(file)) throw UsageError(file.string() + ": the file does not exist");
  try {
    table.LoadFromFile(file, tables::LoadMode::Replace);
  } catch (const std::exception& error) {
    throw UsageError(file.string() + ": cannot be read as " + std::string(what) + " (" +
                     error.what() + ")");
  }
  for (const std::string_view field : neededFields) {
    if (!table.FindField(field))
      throw UsageError(file.string() + ": not " + std::string(what) + " (no field " +
                       std::string(field) + ")");
  }
}

}  // namespace

void AppendMachines(tables::Table& queue, const std::vector<QueuedMachine>& machines) {
  for (const QueuedMachine& queued : machines)
    AppendQueueRow(queue, kWindowsNetworkProvider, queued.domain, queued.machine);
}

std::vector<QueuedMachine> LabMachines(const platform::lab::Lab& lab) {
  std::vector<QueuedMachine> machines;
  for (const platform::lab::MachineConfig& machine : lab.config().machines)
    machines.push_back({machine.domain, machine.name});
  return machines;
}

void LoadMachineQueueFile(tables::Table& queue, const std::filesystem::path& file) {
  LoadTableFile(queue, file, {kDomainNameField, kMachineNameField}, "a machine queue");
}

void LoadFailedComputersFile(tables::Table& failed, const std::filesystem::path& file) {
  LoadTableFile(
      failed, file,
      {kProviderNameField, kDomainNameField, kMachineNameField, kFailReasonField, kActionField},
      "a failed computers list");
}

std::vector<QueuedMachine> QueueMachines(const tables::Table& queue) {
  std::vector<QueuedMachine> machines;
  for (std::size_t row = 0; row < queue.RecordCount(); ++row)
    machines.push_back({queue.TextAt(row, kDomainNameField), queue.TextAt(row, kMachineNameField)});
  return machines;
}

}  // namespace lw::app::cli
