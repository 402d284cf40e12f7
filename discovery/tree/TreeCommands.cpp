/*
 * Carries out machine-tree commands on both the machine table and the tree: renaming, deleting,
 * describing, clearing the red mark, clearing everything and dropping machines into a queue table,
 * plus status and summary texts. Each command takes the table's lock for its records and updates
 * the matching nodes itself, so the tree follows without a rebuild; dead nodes in a selection are
 * skipped.
 */
#include "discovery/tree/TreeCommands.h"

#include <cstdio>
#include <unordered_set>

#include "discovery/machines/MachineNameRules.h"
#include "tables/FieldValue.h"

namespace lw::discovery {
namespace {

// Appends machine nodes in child order, descending only into domain nodes, so a provider yields
// the machines of all its domains and detail rows are never visited.
void CollectMachinesBelow(const MachineTree& tree, NodeId node, std::vector<NodeId>& machines) {
  for (const NodeId child : tree.Children(node)) {
    if (IsMachineImage(tree.Node(child).image))
      machines.push_back(child);
    else if (tree.Node(child).image == kImageDomain)
      CollectMachinesBelow(tree, child, machines);
  }
}

std::string UpperCased(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

// The newline keeps apart pairs that plain concatenation would merge, such as ("ab", "c") and
// ("a", "bc"); the key stays case-sensitive.
std::string PairKey(std::string_view domain, std::string_view machine) {
  std::string key(domain);
  key += '\n';
  key += machine;
  return key;
}

}  // namespace

// With no first image, any candidate below 4 may join, which leaves out only the Installed Apps
// group. After a provider nothing joins; machines of either colour join a machine, domains join a
// domain, and any other first kind accepts everything.
bool SelectionAccepts(std::optional<int> firstImage, int candidateImage) {
  if (!firstImage) return candidateImage < 4;
  switch (*firstImage) {
    case kImageProvider:
      return false;
    case kImageMachine:
    case kImageRedMachine:
      return IsMachineImage(candidateImage);
    case kImageDomain:
      return candidateImage == kImageDomain;
    default:
      return true;
  }
}

std::vector<std::int32_t> CollectSelectedMachines(MachineTable& table, const MachineTree& tree,
                                                  std::span<const NodeId> selection,
                                                  bool includeRed) {
  std::vector<std::int32_t> ids;
  if (selection.empty()) return ids;
  // The first node's kind decides for all: providers and domains expand to the machines below each
  // selected node, machines keep only machine nodes, any other kind yields nothing.
  const int kind = tree.Node(selection.front()).image;
  std::vector<NodeId> machines;
  for (const NodeId node : selection) {
    if (!tree.IsAlive(node)) continue;
    if (kind == kImageProvider || kind == kImageDomain)
      CollectMachinesBelow(tree, node, machines);
    else if (IsMachineImage(kind) && IsMachineImage(tree.Node(node).image))
      machines.push_back(node);
  }
  const auto guard = table.Guard();
  for (const NodeId machine : machines) {
    const TreeNode& node = tree.Node(machine);
    if (!table.Contains(node.recordId)) continue;
    if (includeRed || node.image == kImageMachine) ids.push_back(node.recordId);
  }
  return ids;
}

std::string RenameNode(MachineTable& table, MachineTree& tree, NodeId node,
                       std::string_view newName) {
  if (!tree.IsAlive(node) || newName.empty()) return {};
  const int level = tree.Level(node);
  // Levels 0, 1 and 2 pick kFieldProviderName plus 0, 1 or 2, so the domain and machine name
  // fields must follow the provider name field in that order; detail rows cannot be renamed.
  if (level > 2) return {};
  const std::size_t field = kFieldProviderName + static_cast<std::size_t>(level);
  std::string name(newName);
  if (field == kFieldMachineName) {
    // Machine names are upper-cased before the check; only a failed check returns text, every
    // other outcome returns an empty string.
    const CheckedMachineName checked = CheckMachineName(UpperCased(newName));
    if (!checked.ok()) return checked.error;
    name = checked.name;
  }
  const std::string old = tree.Node(node).caption;
  {
    const auto guard = table.Guard();
    tables::ControlsDisabled quiet(table.Table());
    // Every record whose field equals the old caption ignoring case is renamed, under whichever
    // provider or domain, while the tree changes only this node.
    for (std::size_t row = 0; row < table.Count(); ++row) {
      if (tables::EqualsIgnoringCase(table.TextAt(row, field), old))
        table.SetFieldAt(row, field, name);
    }
  }
  tree.SetCaption(node, name);
  tree.SortChildren(tree.Node(node).parent);
  return {};
}

std::size_t DeleteSelected(MachineTable& table, MachineTree& tree,
                           std::span<const NodeId> selection) {
  std::size_t deleted = 0;
  const auto guard = table.Guard();
  for (auto it = selection.rbegin(); it != selection.rend(); ++it) {
    if (!tree.IsAlive(*it) || !IsMachineImage(tree.Node(*it).image)) continue;
    const std::int32_t id = tree.Node(*it).recordId;
    // The node is removed even when the table had no record to delete, taking any emptied domain
    // and provider with it, so nodes still ahead in the loop may be dead.
    if (table.Delete(id)) ++deleted;
    if (const NodeId machine = tree.MachineNode(id); machine != kNoNode)
      tree.RemoveWithEmptyAncestors(machine);
  }
  return deleted;
}

void SetDescription(MachineTable& table, MachineTree& tree, std::span<const NodeId> selection,
                    std::string_view description) {
  const auto guard = table.Guard();
  for (const NodeId node : selection) {
    if (!tree.IsAlive(node) || !IsMachineImage(tree.Node(node).image)) continue;
    const std::optional<std::size_t> row = table.RowOf(tree.Node(node).recordId);
    if (!row) continue;
    table.SetFieldAt(*row, kFieldDescription, std::string(description));
    tree.SetValue(node, std::string(description));
  }
}

void RemoveRedMark(MachineTable& table, MachineTree& tree, std::span<const NodeId> selection) {
  const auto guard = table.Guard();
  for (const NodeId node : selection) {
    if (!tree.IsAlive(node) || tree.Node(node).image != kImageRedMachine) continue;
    const std::optional<std::size_t> row = table.RowOf(tree.Node(node).recordId);
    if (!row) continue;
    const std::uint32_t flags = table.FlagsAt(*row) & ~std::uint32_t{kContentDisconnected};
    // Flags are stored sign-extended from 32 bits, so a value with bit 31 set is negative here and
    // reads back unchanged through a cast to uint32.
    table.SetFieldAt(*row, kFieldDataContentFlag, std::int64_t{static_cast<std::int32_t>(flags)});
    tree.SetImage(node, kImageMachine);
  }
}

void ClearAll(MachineTable& table, MachineTree& tree) {
  {
    const auto guard = table.Guard();
    table.Clear();
  }
  tree.Clear();
}

DropCount DropMachines(MachineTable& table, const MachineTree& tree,
                       std::span<const NodeId> selection, tables::Table& queue) {
  // Red machines are collected too, so that the drop can say how many it left out.
  const std::vector<std::int32_t> ids = CollectSelectedMachines(table, tree, selection, true);
  const std::size_t providerField = queue.FieldIndex("ProviderName");
  const std::size_t domainField = queue.FieldIndex("DomainName");
  const std::size_t machineField = queue.FieldIndex("MachineName");
  // Keys use only (domain, machine): the same machine under another provider counts as already
  // queued, and duplicates within this drop are caught too.
  std::unordered_set<std::string> queued;
  for (std::size_t row = 0; row < queue.RecordCount(); ++row)
    queued.insert(PairKey(queue.TextAt(row, domainField), queue.TextAt(row, machineField)));

  DropCount count;
  const auto guard = table.Guard();
  tables::ControlsDisabled quiet(queue);
  for (const std::int32_t id : ids) {
    const std::optional<std::size_t> row = table.RowOf(id);
    if (!row) continue;
    if (table.FlagsAt(*row) & kContentDisconnected) {
      ++count.red;
      continue;
    }
    const std::string domain = table.TextAt(*row, kFieldDomainName);
    const std::string machine = table.TextAt(*row, kFieldMachineName);
    if (!queued.insert(PairKey(domain, machine)).second) {
      ++count.alreadyQueued;
      continue;
    }
    queue.Append();
    queue.FieldAt(providerField).SetAsString(table.TextAt(*row, kFieldProviderName));
    queue.FieldAt(domainField).SetAsString(domain);
    queue.FieldAt(machineField).SetAsString(machine);
    ++count.added;
  }
  return count;
}

std::string DropSummaryText(const DropCount& count) {
  const auto machines = [](std::size_t n) {
    return std::to_string(n) + (n == 1 ? " machine" : " machines");
  };
  // For example added 0, red 2, already 1 gives "No machine added to the queue; skipped: 2 red
  // (not reachable at the last scan), 1 already queued."
  std::string text = (count.added == 0 ? std::string("No machine") : machines(count.added)) +
                     " added to the queue";
  if (count.red == 0 && count.alreadyQueued == 0) return text + ".";
  text += "; skipped: ";
  if (count.red > 0) text += std::to_string(count.red) + " red (not reachable at the last scan)";
  if (count.red > 0 && count.alreadyQueued > 0) text += ", ";
  if (count.alreadyQueued > 0) text += std::to_string(count.alreadyQueued) + " already queued";
  return text + ".";
}

std::string MachinesStatusText(std::size_t count) {
  char text[32];
  // Width 2 pads single digits: 7 gives "Machines:  7" and 123 gives "Machines: 123"; 32 bytes
  // hold any 64-bit count.
  std::snprintf(text, sizeof text, "Machines: %2zu", count);
  return text;
}

}  // namespace lw::discovery
