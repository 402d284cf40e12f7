#include "discovery/tree/TreeText.h"

namespace lw::discovery {
namespace {

void AppendNode(const MachineTree& tree, NodeId id, int level, const RedReasonOf& redReason,
                std::string& text) {
  const TreeNode& node = tree.Node(id);
  text.append(static_cast<std::size_t>(level) * 2, ' ');
  text += node.caption;
  const bool underMachine = node.parent != kNoNode && IsMachineImage(tree.Node(node.parent).image);
  if (node.image == kImageDetail && underMachine)
    text += node.value.empty() ? ":" : ": " + node.value;
  else if (!node.value.empty())
    text += ": " + node.value;
  if (node.image == kImageRedMachine) {
    const std::string why = redReason ? redReason(node.recordId) : std::string();
    text += why.empty() ? " [red]" : " [red: " + why + "]";
  }
  text += '\n';
  for (const NodeId child : tree.Children(id))
    AppendNode(tree, child, level + 1, redReason, text);
}

}  // namespace

RedReasonOf RedReasonsIn(const MachineTable& table) {
  return [&table](std::int32_t recordId) {
    const std::optional<std::size_t> row = table.RowOf(recordId);
    return row ? table.TextAt(*row, kFieldRedReason) : std::string();
  };
}

std::string TreeAsText(const MachineTree& tree, const RedReasonOf& redReason) {
  std::string text;
  for (const NodeId root : tree.Roots())
    AppendNode(tree, root, 0, redReason, text);
  return text;
}

std::string_view NodeKindName(int image) {
  switch (image) {
    case kImageProvider:
      return "provider";
    case kImageDomain:
      return "domain";
    case kImageMachine:
    case kImageRedMachine:
      return "machine";
    case kImageInstalledApps:
      return "installed-apps";
    default:
      return "detail";
  }
}

}  // namespace lw::discovery
