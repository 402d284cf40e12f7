#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The machine tree as the window shows it: provider, domain and machine nodes with detail rows.
// Every node carries the ID of a machine record, never a pointer to it; the window only draws
// this tree.
namespace lw::discovery {

/// The image index of a node is also its kind.
inline constexpr int kImageProvider = 0;
inline constexpr int kImageMachine = 1;
inline constexpr int kImageDomain = 2;
inline constexpr int kImageRedMachine = 3;
inline constexpr int kImageDetail = -1;
inline constexpr int kImageInstalledApps = 63;

inline bool IsMachineImage(int image) {
  return image == kImageMachine || image == kImageRedMachine;
}

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0xFFFFFFFFu;

struct TreeNode {
  std::string caption;
  std::string value;
  std::int32_t recordId = 0;  // the data slot
  int image = kImageProvider;
  NodeId parent = kNoNode;
  std::vector<NodeId> children;
  bool linked = true;  // reachable from the roots (false while a branch is built apart)
};

enum class SortOrder { None, Ascending, Descending };

/// Told of every change of the tree's shape as it happens, so that a view can follow it row by
/// row: an insertion or removal of one linked branch, or a reset around a change of everything.
class TreeObserver {
 public:
  virtual ~TreeObserver() = default;
  /// `row` among the children of `parent` (kNoNode: the roots), before and after the change.
  virtual void BeforeInsert(NodeId parent, std::size_t row) = 0;
  virtual void AfterInsert() = 0;
  virtual void BeforeRemove(NodeId parent, std::size_t row) = 0;
  virtual void AfterRemove() = 0;
  virtual void BeforeReset() = 0;
  virtual void AfterReset() = 0;
  /// Bracket many insertions and removals (a batch brought up to date), each still told row by
  /// row, that a view may take as one change of its layout.
  virtual void BeforeRegroup() {}
  virtual void AfterRegroup() {}
};

class MachineTree {
 public:
  // ---- Reading ----
  std::span<const NodeId> Roots() const { return roots_; }
  const TreeNode& Node(NodeId id) const { return nodes_[id]; }
  std::span<const NodeId> Children(NodeId id) const { return nodes_[id].children; }
  /// 0 for a provider, 1 for a domain, 2 for a machine, 3 and 4 below it.
  int Level(NodeId id) const;
  bool IsAlive(NodeId id) const { return id < nodes_.size() && alive_[id]; }
  std::size_t NodeCount() const { return nodes_.size() - free_.size(); }
  /// The machine node showing the record, or kNoNode.
  NodeId MachineNode(std::int32_t recordId) const;
  /// The machine nodes by record ID.
  const std::unordered_map<std::int32_t, NodeId>& MachineNodes() const { return machineByRecord_; }
  /// Every live node in display order (depth first).
  std::vector<NodeId> InDisplayOrder() const;
  /// Goes up with every change of the tree: a tree built apart from this one still shows the
  /// same table when the revision is the one it was built at.
  std::uint64_t Revision() const { return revision_; }

  // ---- Changing ----
  /// The observer told of changes (null: none).
  void SetObserver(TreeObserver* observer) { observer_ = observer; }
  /// Brackets a change of the whole tree: the observer hears one reset instead of each row.
  void BeginReset();
  void EndReset();
  /// Brackets a batch of insertions and removals: the observer hears a regroup around them.
  void BeginRegroup();
  void EndRegroup();
  void Clear();
  /// Takes the nodes and the order of `other` (a tree built apart) in one reset; `other` is left
  /// with this tree's nodes.
  void Swap(MachineTree& other);
  /// Adds a node as the last child of `parent` (kNoNode: a root). Machine nodes are indexed by
  /// their record ID. The new node takes its sorted place at the next Sort or SortChildren.
  NodeId Add(NodeId parent, std::string caption, std::string value, int image,
             std::int32_t recordId);
  /// A node of a branch built apart from the tree (its children are added with Add), linked in
  /// later with one insertion by AttachSorted.
  NodeId AddDetached(std::string caption, std::string value, int image, std::int32_t recordId);
  /// Links a branch built apart in as a child of `parent` (kNoNode: a root) at its sorted place.
  void AttachSorted(NodeId parent, NodeId branch);
  /// Removes the node with everything below it.
  void Remove(NodeId id);
  /// Removes the node and then each ancestor left without children.
  void RemoveWithEmptyAncestors(NodeId id);
  void ReserveChildren(NodeId id, std::size_t children) { nodes_[id].children.reserve(children); }
  void SetCaption(NodeId id, std::string caption);
  void SetValue(NodeId id, std::string value);
  void SetImage(NodeId id, int image);

  // ---- Order: siblings by caption, detail rows of a machine before its Installed Apps group ----
  SortOrder Order() const { return order_; }
  /// Sets the order and sorts the whole tree.
  void SetOrder(SortOrder order);
  void Sort();
  /// Sorts the children of one node (kNoNode: the roots).
  void SortChildren(NodeId parent);

 private:
  std::vector<NodeId>& SiblingsOf(NodeId parent) {
    return parent == kNoNode ? roots_ : nodes_[parent].children;
  }
  void Release(NodeId id);
  bool Before(NodeId left, NodeId right) const;
  bool Observed(NodeId parent) const {
    return observer_ && resets_ == 0 && (parent == kNoNode || nodes_[parent].linked);
  }

  // A deque: a growing tree never moves the nodes it has (a vector's regrowth at 100,000 nodes
  // moved them all inside one turn of the window).
  std::deque<TreeNode> nodes_;
  std::vector<bool> alive_;
  std::vector<NodeId> free_;
  std::vector<NodeId> roots_;
  std::unordered_map<std::int32_t, NodeId> machineByRecord_;
  SortOrder order_ = SortOrder::Ascending;
  TreeObserver* observer_ = nullptr;
  int resets_ = 0;
  int regroups_ = 0;
  bool regroupHeard_ = false;  // the observer heard BeforeRegroup and waits for AfterRegroup
  std::uint64_t revision_ = 0;
};

/// The two trees show the same nodes in the same order: caption, value, image and record ID of
/// each, whatever their node IDs.
bool SameNodes(const MachineTree& a, const MachineTree& b);

}  // namespace lw::discovery
