#pragma once

#include <nlohmann/json.hpp>

#include <ostream>
#include <string>

#include "app/cli/CliContext.h"
#include "discovery/machines/MachineTable.h"
#include "discovery/tree/MachineTree.h"
#include "discovery/tree/TreeText.h"

// tree: prints a machine file (.nml) as the machine tree shows it.
namespace lw::app::cli {

struct TreeOptions {
  std::string file;
};

/// Replaces the table's records with the machine file's. Throws UsageError naming the file when
/// it cannot be read or is not a machine list. Records refused for their names are left out and
/// told on `err`.
void LoadMachineFile(discovery::MachineTable& table, const std::string& file, std::ostream& err);

/// The tree's nodes as JSON: caption, kind, value, and for machines their ID, red mark and, for a
/// red one, why it is red.
nlohmann::ordered_json TreeJson(const discovery::MachineTree& tree,
                                const discovery::RedReasonOf& redReason);

int PrintMachineTree(CliContext& context, const TreeOptions& options);

}  // namespace lw::app::cli
