/*
 * Prints a machine file as a tree: LoadMachineFile fills a MachineTable, BuildTree turns the table
 * into a MachineTree, and the tree is written as text or, with the global JSON switch, as JSON.
 * TreeJson walks the roots and NodeJson recurses through each node's children, so the JSON nests
 * the way the tree does. A file that cannot be loaded reaches the caller as a UsageError.
 */
#include "app/cli/TreeCommand.h"

#include <nlohmann/json.hpp>

#include <ostream>

#include "discovery/tree/TreeBuilder.h"
#include "discovery/tree/TreeCommands.h"
#include "discovery/tree/TreeText.h"

namespace lw::app::cli {
namespace {

using discovery::MachineTree;
using discovery::NodeId;

// Keys come out in the order they are set because the JSON is ordered. The value is left out when
// it is empty unless the node is a detail, so an empty detail still shows "value": "".
nlohmann::ordered_json NodeJson(const MachineTree& tree, NodeId id,
                                const discovery::RedReasonOf& redReason) {
  const discovery::TreeNode& node = tree.Node(id);
  nlohmann::ordered_json json{{"caption", node.caption},
                              {"kind", discovery::NodeKindName(node.image)}};
  if (!node.value.empty() || node.image == discovery::kImageDetail) json["value"] = node.value;
  if (discovery::IsMachineImage(node.image)) {
    json["id"] = node.recordId;
    json["red"] = node.image == discovery::kImageRedMachine;
    if (node.image == discovery::kImageRedMachine && redReason)
      json["redReason"] = redReason(node.recordId);
  }
  // Leaves get no children key rather than an empty array.
  if (!tree.Children(id).empty()) {
    nlohmann::ordered_json children = nlohmann::ordered_json::array();
    for (const NodeId child : tree.Children(id))
      children.push_back(NodeJson(tree, child, redReason));
    json["children"] = std::move(children);
  }
  return json;
}

}  // namespace

nlohmann::ordered_json TreeJson(const MachineTree& tree, const discovery::RedReasonOf& redReason) {
  nlohmann::ordered_json roots = nlohmann::ordered_json::array();
  for (const NodeId root : tree.Roots())
    roots.push_back(NodeJson(tree, root, redReason));
  return roots;
}

void LoadMachineFile(discovery::MachineTable& table, const std::string& file, std::ostream& err) {
  try {
    const auto guard = table.Guard();
    const discovery::MachineFileLoad load = table.Load(file, false);
    if (!load.notice.empty()) err << load.notice << '\n';
  } catch (const discovery::MachineFileError& error) {
    // The load's message is kept as it is; only its type changes, so the caller reports it as a
    // usage error.
    throw UsageError(error.what());
  }
}

int PrintMachineTree(CliContext& context, const TreeOptions& options) {
  discovery::MachineTable table;
  LoadMachineFile(table, options.file, context.err);
  MachineTree tree;
  discovery::BuildTree(table, tree, {});
  if (!context.global.json) {
    context.out << discovery::TreeAsText(tree, discovery::RedReasonsIn(table))
                << discovery::MachinesStatusText(table.Count()) << '\n';
    return kExitSuccess;
  }
  context.out << nlohmann::ordered_json{{"file", options.file},
                                        {"machines", table.Count()},
                                        {"tree", TreeJson(tree, discovery::RedReasonsIn(table))}}
                     .dump(2)
              << '\n';
  return kExitSuccess;
}

}  // namespace lw::app::cli
