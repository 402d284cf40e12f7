#pragma once

#include <cstddef>
#include <cstdint>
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
};

enum class SortOrder { None, Ascending, Descending };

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
  /// Every live node in display order (depth first).
  std::vector<NodeId> InDisplayOrder() const;

  // ---- Changing ----
  void Clear();
  /// Room for this many nodes in all, so a build does not move the nodes it has made.
  void Reserve(std::size_t nodes);
  /// Adds a node as the last child of `parent` (kNoNode: a root). Machine nodes are indexed by
  /// their record ID. The new node takes its sorted place at the next Sort or SortChildren.
  NodeId Add(NodeId parent, std::string caption, std::string value, int image,
             std::int32_t recordId);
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

  std::vector<TreeNode> nodes_;
  std::vector<bool> alive_;
  std::vector<NodeId> free_;
  std::vector<NodeId> roots_;
  std::unordered_map<std::int32_t, NodeId> machineByRecord_;
  SortOrder order_ = SortOrder::Ascending;
};

}  // namespace lw::discovery
