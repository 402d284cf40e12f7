#include "discovery/tree/TreeText.h"

namespace lw::discovery {
namespace {

void AppendNode(const MachineTree& tree, NodeId id, int level, std::string& text) {
  const TreeNode& node = tree.Node(id);
  text.append(static_cast<std::size_t>(level) * 2, ' ');
  text += node.caption;
  const bool underMachine = node.parent != kNoNode && IsMachineImage(tree.Node(node.parent).image);
  if (node.image == kImageDetail && underMachine)
    text += node.value.empty() ? ":" : ": " + node.value;
  else if (!node.value.empty())
    text += ": " + node.value;
  if (node.image == kImageRedMachine) text += " [red]";
  text += '\n';
  for (const NodeId child : tree.Children(id))
    AppendNode(tree, child, level + 1, text);
}

}  // namespace

std::string TreeAsText(const MachineTree& tree) {
  std::string text;
  for (const NodeId root : tree.Roots())
    AppendNode(tree, root, 0, text);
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
