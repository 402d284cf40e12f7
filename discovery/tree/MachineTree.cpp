#include "discovery/tree/MachineTree.h"

#include <algorithm>

#include "discovery/tree/CaptionOrder.h"

namespace lw::discovery {

int MachineTree::Level(NodeId id) const {
  int level = 0;
  for (NodeId parent = nodes_[id].parent; parent != kNoNode; parent = nodes_[parent].parent)
    ++level;
  return level;
}

NodeId MachineTree::MachineNode(std::int32_t recordId) const {
  const auto found = machineByRecord_.find(recordId);
  return found == machineByRecord_.end() ? kNoNode : found->second;
}

std::vector<NodeId> MachineTree::InDisplayOrder() const {
  std::vector<NodeId> order;
  order.reserve(NodeCount());
  std::vector<NodeId> pending(roots_.rbegin(), roots_.rend());
  while (!pending.empty()) {
    const NodeId id = pending.back();
    pending.pop_back();
    order.push_back(id);
    const auto& children = nodes_[id].children;
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return order;
}

void MachineTree::Clear() {
  nodes_.clear();
  alive_.clear();
  free_.clear();
  roots_.clear();
  machineByRecord_.clear();
}

void MachineTree::Reserve(std::size_t nodes) {
  nodes_.reserve(nodes);
  alive_.reserve(nodes);
}

NodeId MachineTree::Add(NodeId parent, std::string caption, std::string value, int image,
                        std::int32_t recordId) {
  NodeId id;
  if (!free_.empty()) {
    id = free_.back();
    free_.pop_back();
    nodes_[id] = TreeNode{};
    alive_[id] = true;
  } else {
    id = static_cast<NodeId>(nodes_.size());
    nodes_.emplace_back();
    alive_.push_back(true);
  }
  TreeNode& node = nodes_[id];
  node.caption = std::move(caption);
  node.value = std::move(value);
  node.image = image;
  node.recordId = recordId;
  node.parent = parent;
  SiblingsOf(parent).push_back(id);
  if (IsMachineImage(image)) machineByRecord_[recordId] = id;
  return id;
}

void MachineTree::Release(NodeId id) {
  std::vector<NodeId> pending{id};
  while (!pending.empty()) {
    const NodeId current = pending.back();
    pending.pop_back();
    TreeNode& node = nodes_[current];
    pending.insert(pending.end(), node.children.begin(), node.children.end());
    if (IsMachineImage(node.image)) {
      const auto found = machineByRecord_.find(node.recordId);
      if (found != machineByRecord_.end() && found->second == current)
        machineByRecord_.erase(found);
    }
    node = TreeNode{};
    alive_[current] = false;
    free_.push_back(current);
  }
}

void MachineTree::Remove(NodeId id) {
  std::vector<NodeId>& siblings = SiblingsOf(nodes_[id].parent);
  siblings.erase(std::find(siblings.begin(), siblings.end(), id));
  Release(id);
}

void MachineTree::RemoveWithEmptyAncestors(NodeId id) {
  // The topmost ancestor that has this branch as its only child goes, with everything below.
  NodeId top = id;
  while (nodes_[top].parent != kNoNode && nodes_[nodes_[top].parent].children.size() == 1)
    top = nodes_[top].parent;
  Remove(top);
}

void MachineTree::SetCaption(NodeId id, std::string caption) {
  nodes_[id].caption = std::move(caption);
}

void MachineTree::SetValue(NodeId id, std::string value) {
  nodes_[id].value = std::move(value);
}

void MachineTree::SetImage(NodeId id, int image) {
  TreeNode& node = nodes_[id];
  if (IsMachineImage(node.image) && !IsMachineImage(image)) machineByRecord_.erase(node.recordId);
  node.image = image;
  if (IsMachineImage(image)) machineByRecord_[node.recordId] = id;
}

void MachineTree::SetOrder(SortOrder order) {
  order_ = order;
  Sort();
}

void MachineTree::Sort() {
  if (order_ == SortOrder::None) return;
  SortChildren(kNoNode);
  for (NodeId id = 0; id < nodes_.size(); ++id) {
    if (alive_[id] && nodes_[id].children.size() > 1) SortChildren(id);
  }
}

void MachineTree::SortChildren(NodeId parent) {
  if (order_ == SortOrder::None) return;
  const bool descending = order_ == SortOrder::Descending;
  std::vector<NodeId>& siblings = SiblingsOf(parent);
  std::stable_sort(siblings.begin(), siblings.end(), [&](NodeId left, NodeId right) {
    const TreeNode& a = nodes_[left];
    const TreeNode& b = nodes_[right];
    // Under a machine the detail rows come first whichever way the captions sort.
    const bool aGroup = a.image == kImageInstalledApps;
    const bool bGroup = b.image == kImageInstalledApps;
    if (aGroup != bGroup) return bGroup;
    const int order = CompareCaptions(a.caption, b.caption);
    if (order != 0) return descending ? order > 0 : order < 0;
    // Same caption (the same machine twice): the older record first, however the nodes came.
    return a.recordId < b.recordId;
  });
}

}  // namespace lw::discovery
