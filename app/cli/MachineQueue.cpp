/*
 * Fills and reads machine queue tables. Rows are appended from parsed names or from a lab's
 * configuration, replaced as a whole from a queue file or a failed computers file, and read back
 * as domain and machine pairs. Both file loaders share one path: it checks that the file exists,
 * then the file's kind, then loads it, and turns each failure into a usage error that names the
 * file.
 */
#include "app/cli/MachineQueue.h"

#include <exception>
#include <string>
#include <string_view>

#include "app/cli/CliContext.h"
#include "app/results/RunTables.h"
#include "app/results/TableFileKind.h"
#include "platform/lab/Lab.h"

namespace lw::app::cli {
namespace {

void LoadTableFile(tables::Table& table, const std::filesystem::path& file, std::string_view kind) {
  // Checked first, so a missing file gets its own message rather than a loader error.
  if (!std::filesystem::exists(file)) throw UsageError(file.string() + ": the file does not exist");
  // A file of another kind (the credentials file, a results file) shares some fields and would
  // load as rows without machines.
  if (const std::string problem = TableFileKindProblem(table, file, kind); !problem.empty())
    throw UsageError(problem);
  try {
    // Replace mode drops whatever rows the table held before.
    table.LoadFromFile(file, tables::LoadMode::Replace);
  } catch (const std::exception& error) {
    throw UsageError(file.string() + ": cannot be read as " + std::string(kind) + " (" +
                     error.what() + ")");
  }
}

}  // namespace

void AppendMachines(tables::Table& queue, const std::vector<QueuedMachine>& machines) {
  // Each row is recorded under the Windows network provider, whatever its domain.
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
  LoadTableFile(queue, file, kMachineQueueKind);
}

void LoadFailedComputersFile(tables::Table& failed, const std::filesystem::path& file) {
  LoadTableFile(failed, file, kFailedComputersKind);
}

std::vector<QueuedMachine> QueueMachines(const tables::Table& queue) {
  std::vector<QueuedMachine> machines;
  // Reads the domain and machine fields of each row, so the result keeps the table's row order.
  for (std::size_t row = 0; row < queue.RecordCount(); ++row)
    machines.push_back({queue.TextAt(row, kDomainNameField), queue.TextAt(row, kMachineNameField)});
  return machines;
}

}  // namespace lw::app::cli
