/*
 * Keeps the machine tree as a pool of nodes. nodes_ is indexed by NodeId, alive_ marks live slots,
 * free_ holds released slots for reuse, roots_ is the top level, and machineByRecord_ maps a
 * record ID to its machine node. Mutating methods bump revision_, and changes under an observed
 * parent are bracketed by the observer's Before and After calls. Nested resets count in resets_ so
 * the observer hears one pair, and regroups are not announced inside a reset. Branches can be
 * built detached (linked false) with AddDetached and Add, then placed with AttachSorted.
 */
#include "discovery/tree/MachineTree.h"

#include <algorithm>
#include <utility>

#include "discovery/tree/CaptionOrder.h"

namespace lw::discovery {

// Counts parent links up to a root, so a root is level 0.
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

// An iterative pre-order walk. Roots and children are pushed in reverse so they pop in display
// order, with each parent before its children. Released slots are never reached.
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

void MachineTree::BeginReset() {
  // Only the outermost BeginReset notifies, and each one must be paired with an EndReset or
  // AfterReset never comes.
  if (resets_++ == 0 && observer_) observer_->BeforeReset();
}

void MachineTree::EndReset() {
  if (--resets_ == 0 && observer_) observer_->AfterReset();
}

void MachineTree::BeginRegroup() {
  // regroupHeard_ records whether BeforeRegroup went out, so AfterRegroup is sent exactly when it
  // was, even if a reset began in between.
  if (regroups_++ == 0 && observer_ && resets_ == 0) {
    regroupHeard_ = true;
    observer_->BeforeRegroup();
  }
}

void MachineTree::EndRegroup() {
  if (--regroups_ == 0 && regroupHeard_) {
    regroupHeard_ = false;
    if (observer_) observer_->AfterRegroup();
  }
}

void MachineTree::Clear() {
  // Keeps order_ and the observer.
  ++revision_;
  BeginReset();
  nodes_.clear();
  alive_.clear();
  free_.clear();
  roots_.clear();
  machineByRecord_.clear();
  EndReset();
}

void MachineTree::Swap(MachineTree& other) {
  ++revision_;
  BeginReset();
  std::swap(nodes_, other.nodes_);
  std::swap(alive_, other.alive_);
  std::swap(free_, other.free_);
  std::swap(roots_, other.roots_);
  std::swap(machineByRecord_, other.machineByRecord_);
  // order_ moves with the nodes. revision_ and the observer stay with each tree, and only this
  // tree's observer is told.
  std::swap(order_, other.order_);
  EndReset();
}

bool SameNodes(const MachineTree& a, const MachineTree& b) {
  // Both walked depth first side by side; a list of siblings of another length ends it.
  if (a.NodeCount() != b.NodeCount() || a.Roots().size() != b.Roots().size()) return false;
  std::vector<std::pair<NodeId, NodeId>> pending;
  for (std::size_t i = 0; i < a.Roots().size(); ++i)
    pending.emplace_back(a.Roots()[i], b.Roots()[i]);
  while (!pending.empty()) {
    const auto [left, right] = pending.back();
    pending.pop_back();
    const TreeNode& x = a.Node(left);
    const TreeNode& y = b.Node(right);
    if (x.image != y.image || x.recordId != y.recordId || x.caption != y.caption ||
        x.value != y.value || x.children.size() != y.children.size())
      return false;
    for (std::size_t i = 0; i < x.children.size(); ++i)
      pending.emplace_back(x.children[i], y.children[i]);
  }
  return true;
}

NodeId MachineTree::Add(NodeId parent, std::string caption, std::string value, int image,
                        std::int32_t recordId) {
  ++revision_;
  NodeId id;
  // A released slot is reused after being reset, so an old NodeId may now name this new node.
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
  // A node under a detached parent is itself unlinked, so building a detached branch stays out of
  // view.
  node.linked = parent == kNoNode || nodes_[parent].linked;
  std::vector<NodeId>& siblings = SiblingsOf(parent);
  const bool observed = Observed(parent);
  if (observed) observer_->BeforeInsert(parent, siblings.size());
  siblings.push_back(id);
  if (observed) observer_->AfterInsert();
  // A second machine node for the same record takes over the mapping.
  if (IsMachineImage(image)) machineByRecord_[recordId] = id;
  return id;
}

NodeId MachineTree::AddDetached(std::string caption, std::string value, int image,
                                std::int32_t recordId) {
  // Added as a root, then taken out of the roots unseen.
  ++resets_;
  const NodeId id = Add(kNoNode, std::move(caption), std::move(value), image, recordId);
  --resets_;
  roots_.pop_back();
  nodes_[id].linked = false;
  return id;
}

void MachineTree::AttachSorted(NodeId parent, NodeId branch) {
  ++revision_;
  std::vector<NodeId>& siblings = SiblingsOf(parent);
  // upper_bound places the branch after siblings that compare equal. This assumes the siblings are
  // already in Before order; with SortOrder::None the branch is appended.
  const auto at =
      order_ == SortOrder::None
          ? siblings.end()
          : std::upper_bound(siblings.begin(), siblings.end(), branch,
                             [this](NodeId left, NodeId right) { return Before(left, right); });
  const auto row = static_cast<std::size_t>(at - siblings.begin());
  nodes_[branch].parent = parent;
  const bool linked = parent == kNoNode || nodes_[parent].linked;
  std::vector<NodeId> pending{branch};
  // Every node of the branch takes the new parent's linked state.
  while (!pending.empty()) {
    const NodeId id = pending.back();
    pending.pop_back();
    nodes_[id].linked = linked;
    pending.insert(pending.end(), nodes_[id].children.begin(), nodes_[id].children.end());
  }
  const bool observed = Observed(parent);
  if (observed) observer_->BeforeInsert(parent, row);
  siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(row), branch);
  if (observed) observer_->AfterInsert();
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
      // The mapping is dropped only if it still points at this node, since a later node for the
      // same record may have replaced it.
      if (found != machineByRecord_.end() && found->second == current)
        machineByRecord_.erase(found);
    }
    node = TreeNode{};
    alive_[current] = false;
    free_.push_back(current);
  }
}

void MachineTree::Remove(NodeId id) {
  ++revision_;
  const NodeId parent = nodes_[id].parent;
  std::vector<NodeId>& siblings = SiblingsOf(parent);
  const auto at = std::find(siblings.begin(), siblings.end(), id);
  const bool observed = Observed(parent);
  // The observer is given the row before the erase changes it.
  if (observed) observer_->BeforeRemove(parent, static_cast<std::size_t>(at - siblings.begin()));
  siblings.erase(at);
  Release(id);
  if (observed) observer_->AfterRemove();
}

void MachineTree::RemoveWithEmptyAncestors(NodeId id) {
  // The topmost ancestor that has this branch as its only child goes, with everything below.
  NodeId top = id;
  // For example, take a machine whose domain holds only it, under a provider with two domains. top
  // stops at the domain, so the domain and the machine go and the provider stays.
  while (nodes_[top].parent != kNoNode && nodes_[nodes_[top].parent].children.size() == 1)
    top = nodes_[top].parent;
  Remove(top);
}

void MachineTree::SetCaption(NodeId id, std::string caption) {
  ++revision_;
  nodes_[id].caption = std::move(caption);
}

void MachineTree::SetValue(NodeId id, std::string value) {
  ++revision_;
  nodes_[id].value = std::move(value);
}

void MachineTree::SetImage(NodeId id, int image) {
  ++revision_;
  TreeNode& node = nodes_[id];
  // Keeps machineByRecord_ in step when a node turns into or out of a machine image.
  if (IsMachineImage(node.image) && !IsMachineImage(image)) machineByRecord_.erase(node.recordId);
  node.image = image;
  if (IsMachineImage(image)) machineByRecord_[node.recordId] = id;
}

void MachineTree::SetOrder(SortOrder order) {
  ++revision_;
  order_ = order;
  Sort();
}

void MachineTree::Sort() {
  // With SortOrder::None the current arrangement stays as it is.
  if (order_ == SortOrder::None) return;
  BeginReset();
  SortChildren(kNoNode);
  // Every live node with two or more children is sorted; released slots are skipped through
  // alive_.
  for (NodeId id = 0; id < nodes_.size(); ++id) {
    if (alive_[id] && nodes_[id].children.size() > 1) SortChildren(id);
  }
  EndReset();
}

bool MachineTree::Before(NodeId left, NodeId right) const {
  const TreeNode& a = nodes_[left];
  const TreeNode& b = nodes_[right];
  // Under a machine the detail rows come first whichever way the captions sort.
  const bool aGroup = a.image == kImageInstalledApps;
  const bool bGroup = b.image == kImageInstalledApps;
  // Returning bGroup puts the installed-apps node after all its siblings, in either direction.
  if (aGroup != bGroup) return bGroup;
  const int order = CompareCaptions(a.caption, b.caption);
  // Descending flips only the caption order; the record ID tie-break below stays ascending.
  if (order != 0) return order_ == SortOrder::Descending ? order > 0 : order < 0;
  // Same caption (the same machine twice): the older record first, however the nodes came.
  return a.recordId < b.recordId;
}

void MachineTree::SortChildren(NodeId parent) {
  if (order_ == SortOrder::None) return;
  ++revision_;
  const bool observed = Observed(parent);
  if (observed) BeginReset();  // the rows move
  std::vector<NodeId>& siblings = SiblingsOf(parent);
  // With equal captions and equal record IDs, stable_sort keeps the current order.
  std::stable_sort(siblings.begin(), siblings.end(),
                   [this](NodeId left, NodeId right) { return Before(left, right); });
  if (observed) EndReset();
}

}  // namespace lw::discovery
