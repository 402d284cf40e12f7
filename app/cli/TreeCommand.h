#pragma once

#include <string>

#include "app/cli/CliContext.h"
#include "discovery/machines/MachineTable.h"

// tree: prints a machine file (.nml) as the machine tree shows it.
namespace lw::app::cli {

struct TreeOptions {
  std::string file;
};

/// Replaces the table's records with the machine file's. Throws UsageError naming the file when
/// it cannot be read or is not a machine list.
void LoadMachineFile(discovery::MachineTable& table, const std::string& file);

int PrintMachineTree(CliContext& context, const TreeOptions& options);

}  // namespace lw::app::cli
