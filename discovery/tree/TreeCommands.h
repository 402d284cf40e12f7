#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "discovery/machines/MachineTable.h"
#include "discovery/tree/MachineTree.h"
#include "tables/Table.h"

// The tree's commands on the owner thread. A selection is the list of selected nodes in the order
// they were selected; each command takes the table's lock itself.
namespace lw::discovery {

/// Whether `candidate` may join a selection whose first node is `first` (nullopt: nothing is
/// selected yet): a first node may be any but an Installed Apps group; then a provider allows
/// nothing more, machines allow machines, domains allow domains, a detail row allows anything.
bool SelectionAccepts(std::optional<int> firstImage, int candidateImage);

/// The IDs of the machine records the selection covers, in selection order: providers stand for
/// the machines of all their domains, domains for their machines, machines for themselves (the
/// first node's kind decides). A machine counts when its record exists and, unless `includeRed`,
/// when its node is not red. Detail rows stand for nothing.
std::vector<std::int32_t> CollectSelectedMachines(MachineTable& table, const MachineTree& tree,
                                                  std::span<const NodeId> selection,
                                                  bool includeRed);

/// Renames what the node stands for in every record whose field (the provider, domain or
/// machine name, by the node's level) equals the node's caption ignoring case, then sets the
/// caption. A machine's new name is upper-cased and must pass CheckMachineName. Detail rows are
/// not renamed. Answers an error text (nothing changed) or "" when done or nothing to do.
std::string RenameNode(MachineTable& table, MachineTree& tree, NodeId node,
                       std::string_view newName);

/// Deletes the records of the selected machine nodes, last selected first, and removes each
/// record's machine node with every ancestor it leaves empty. Answers the number deleted.
std::size_t DeleteSelected(MachineTable& table, MachineTree& tree,
                           std::span<const NodeId> selection);

/// Sets the Description of every selected machine (an empty text clears it) and shows it in the
/// node's Value. DataContentFlag is kept.
void SetDescription(MachineTable& table, MachineTree& tree, std::span<const NodeId> selection,
                    std::string_view description);

/// Clears the disconnected mark of every selected red machine; the node turns reachable, without
/// detail rows until the next scan or rebuild.
void RemoveRedMark(MachineTable& table, MachineTree& tree, std::span<const NodeId> selection);

/// Empties the table and the tree.
void ClearAll(MachineTable& table, MachineTree& tree);

/// What a drop onto the queue did with the machines it was given.
struct DropCount {
  std::size_t added = 0;
  std::size_t red = 0;            // skipped: red machines
  std::size_t alreadyQueued = 0;  // skipped: the queue holds them already (or the drop twice)
};

/// A drop onto the machine queue (a table with ProviderName, DomainName and MachineName): each
/// machine the selection covers is appended unless the queue already holds its (domain,
/// machine) pair, compared exactly, or the record is red; the skipped ones are counted.
DropCount DropMachines(MachineTable& table, const MachineTree& tree,
                       std::span<const NodeId> selection, tables::Table& queue);

/// What the window says after a drop: how many were added, and how many were skipped and why.
std::string DropSummaryText(const DropCount& count);

/// "Machines: %2d" with the record count.
std::string MachinesStatusText(std::size_t count);

}  // namespace lw::discovery
