/*
 * A tree view over MachineTreeModel that keeps the user's selection and open branches across tree
 * changes. The selection is held twice: order_ holds node IDs in the order chosen, and
 * selectedKeys_ holds NodeKeys, which can find the same node again after its ID has changed.
 * Expansion is either the allExpanded_ flag or a list of keys. After a model reset RestoreState
 * reopens and reselects everything by key. Arriving rows or branches reopen and reselect what lies
 * inside them, and leaving branches drop their IDs from order_. The Caption column is refitted to
 * the visible rows by a zero-delay single-shot timer.
 */
#include "gui/window/tree/MachineTreeView.h"

#include <QDrag>
#include <QHeaderView>
#include <algorithm>
#include <optional>

#include "discovery/tree/TreeCommands.h"

namespace lw::app::ui {

using discovery::kNoNode;
using discovery::NodeId;

MachineTreeView::MachineTreeView(MachineTreeModel& model, QWidget* parent)
    : QTreeView(parent), model_(model) {
  setModel(&model_);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setDragEnabled(true);
  setDragDropMode(QAbstractItemView::DragOnly);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  header()->resizeSection(0, kCaptionColumnWidth);
  header()->setSectionsMovable(true);
  header()->setSectionsClickable(true);
  header()->setSortIndicatorShown(true);
  header()->setSortIndicator(0, Qt::AscendingOrder);
  // The Caption column follows the rows that can be seen, once a turn however many came.
  fitCaptions_.setSingleShot(true);
  fitCaptions_.setInterval(0);
  connect(&fitCaptions_, &QTimer::timeout, this, &MachineTreeView::FitCaptionColumn);
  const auto fitLater = [this] {
    if (!fitCaptions_.isActive()) fitCaptions_.start();
  };
  connect(&model_, &QAbstractItemModel::modelReset, this, fitLater);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, fitLater);
  connect(&model_, &QAbstractItemModel::layoutChanged, this, fitLater);
  connect(&model_, &QAbstractItemModel::dataChanged, this, fitLater);
  connect(this, &QTreeView::expanded, this, fitLater);
  connect(this, &QTreeView::collapsed, this, fitLater);
  connect(&model_, &QAbstractItemModel::modelReset, this, &MachineTreeView::RestoreState);
  connect(&model_, &QAbstractItemModel::rowsInserted, this, &MachineTreeView::RowsArrived);
  connect(&model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, &MachineTreeView::RowsLeaving);
  connect(&model_, &MachineTreeModel::branchesArrived, this, &MachineTreeView::BranchesArrived);
  connect(&model_, &MachineTreeModel::branchLeaving, this, &MachineTreeView::BranchLeaving);
  // Remembered by key, so the branch can be found again after a rebuild gives it new IDs.
  connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) {
    if (allExpanded_) return;  // every node is open: nothing to remember one by one
    const NodeKey key = KeyOf(model_.NodeOf(index));
    if (std::find(expanded_.begin(), expanded_.end(), key) == expanded_.end())
      expanded_.push_back(key);
  });
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
    if (allExpanded_) {
      // From here on each node that is open is remembered on its own.
      allExpanded_ = false;
      // Records every open node that has children before the collapsed node is removed from the
      // list below.
      const discovery::MachineTree& tree = model_.tree();
      for (const NodeId node : tree.InDisplayOrder())
        if (!tree.Children(node).empty() && isExpanded(model_.IndexOf(node)))
          expanded_.push_back(KeyOf(node));
    }
    const NodeKey key = KeyOf(model_.NodeOf(index));
    expanded_.erase(std::remove(expanded_.begin(), expanded_.end(), key), expanded_.end());
  });
  // Only the Caption column sorts; a click on Value changes nothing.
  connect(header(), &QHeaderView::sectionClicked, this, [this](int section) {
    const discovery::SortOrder now = model_.tree().Order();
    if (section != 0) {
      header()->setSortIndicator(
          0, now == discovery::SortOrder::Descending ? Qt::DescendingOrder : Qt::AscendingOrder);
      return;
    }
    // Descending when the order was Ascending, and Ascending from any other order. The tree is
    // re-sorted through ChangeTree under a wait cursor.
    const bool descending = now == discovery::SortOrder::Ascending;
    setCursor(Qt::WaitCursor);
    ChangeTree([this, descending] {
      model_.tree().SetOrder(descending ? discovery::SortOrder::Descending
                                        : discovery::SortOrder::Ascending);
    });
    header()->setSortIndicator(0, descending ? Qt::DescendingOrder : Qt::AscendingOrder);
    unsetCursor();
  });
}

// Walks only the expanded parents, depth first. The indent counts one step per level, plus one
// when the root is decorated. For example, with an indentation of 20 and a decorated root, a top
// row is indented 20 and its child 40.
int MachineTreeView::CaptionWidthNeeded() const {
  QStyleOptionViewItem option;
  initViewItemOption(&option);
  int widest = 0;
  // Only rows whose every ancestor is open can be seen.
  std::vector<std::pair<QModelIndex, int>> pending = {{QModelIndex(), -1}};
  while (!pending.empty()) {
    const auto [parent, depth] = pending.back();
    pending.pop_back();
    for (int row = 0, rows = model_.rowCount(parent); row < rows; ++row) {
      const QModelIndex index = model_.index(row, 0, parent);
      const int indent = indentation() * (depth + 1 + (rootIsDecorated() ? 1 : 0));
      widest =
          std::max(widest, indent + itemDelegateForIndex(index)->sizeHint(option, index).width());
      if (isExpanded(index)) pending.emplace_back(index, depth + 1);
    }
  }
  return widest;
}

void MachineTreeView::FitCaptionColumn() {
  // Stops the timer in case this is called directly, so a pending fit does not run again.
  fitCaptions_.stop();
  // The column never shrinks below kCaptionColumnWidth, and it is resized only when its width
  // actually changes.
  const int width = std::max(kCaptionColumnWidth, CaptionWidthNeeded());
  if (header()->sectionSize(0) != width) header()->resizeSection(0, width);
}

std::vector<NodeId> MachineTreeView::Selection() const {
  // order_ can still hold IDs of removed nodes, so only the live ones are returned.
  std::vector<NodeId> nodes;
  for (const NodeId node : order_)
    if (model_.tree().IsAlive(node)) nodes.push_back(node);
  return nodes;
}

void MachineTreeView::selectionChanged(const QItemSelection& selected,
                                       const QItemSelection& deselected) {
  QTreeView::selectionChanged(selected, deselected);
  // Skipped for selection changes this view makes itself, such as refusals and restores.
  if (restoring_) return;
  for (const QModelIndex& index : deselected.indexes()) {
    // Column 0 alone is checked so that each row counts once. The ID is read raw because the node
    // may already be gone.
    if (index.column() != 0) continue;
    const NodeId node = static_cast<NodeId>(index.internalId());
    order_.erase(std::remove(order_.begin(), order_.end(), node), order_.end());
  }
  // A node removed by the tree (a machine replaced by a refresh) stays remembered as selected.
  if (model_.removingRows()) return;
  QItemSelection refused;
  const discovery::MachineTree& tree = model_.tree();
  for (const QModelIndex& index : selected.indexes()) {
    if (index.column() != 0) continue;
    const NodeId node = model_.NodeOf(index);
    if (node == kNoNode) continue;
    // Recomputed for each row, so the first live selected node, which may have just been accepted,
    // decides whether the next row fits.
    const std::vector<NodeId> live = Selection();
    const std::optional<int> first =
        live.empty() ? std::nullopt : std::optional<int>(tree.Node(live.front()).image);
    if (discovery::SelectionAccepts(first, tree.Node(node).image)) {
      if (std::find(order_.begin(), order_.end(), node) == order_.end()) order_.push_back(node);
    } else {
      // A refused row is deselected across both columns, inside restoring_ so that the deselection
      // does not re-enter this logic.
      refused.select(index, index.siblingAtColumn(1));
    }
  }
  if (!refused.isEmpty()) {
    restoring_ = true;
    selectionModel()->select(refused, QItemSelectionModel::Deselect);
    restoring_ = false;
  }
  selectedKeys_.clear();
  for (const NodeId node : order_)
    selectedKeys_.push_back(KeyOf(node));
  emit selectionEdited();
}

// The first valid node becomes the current index; the rest are added as whole rows.
// selectionChanged refills order_ in this same order.
void MachineTreeView::Select(const std::vector<NodeId>& nodes) {
  clearSelection();
  order_.clear();
  bool first = true;
  for (const NodeId node : nodes) {
    const QModelIndex index = model_.IndexOf(node);
    if (!index.isValid()) continue;
    if (first)  // the current node, selected alone
      setCurrentIndex(index);
    else
      selectionModel()->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    first = false;
  }
}

// Walks up from the node. If the node or any ancestor is a machine, the key is that machine's
// record ID plus the row path below it. For example, row 2 under row 0 of the machine for record
// 42 gives rows [0,2]. Otherwise the key is the list of captions from the root down.
MachineTreeView::NodeKey MachineTreeView::KeyOf(NodeId node) const {
  const discovery::MachineTree& tree = model_.tree();
  NodeKey key;
  if (node == kNoNode) return key;
  std::vector<int> rows;
  for (NodeId at = node; at != kNoNode; at = tree.Node(at).parent) {
    if (discovery::IsMachineImage(tree.Node(at).image)) {
      key.belowMachine = true;
      key.machine = tree.Node(at).recordId;
      key.rows.assign(rows.rbegin(), rows.rend());
      return key;
    }
    const NodeId parent = tree.Node(at).parent;
    if (parent != kNoNode) {
      const auto siblings = tree.Children(parent);
      rows.push_back(
          static_cast<int>(std::find(siblings.begin(), siblings.end(), at) - siblings.begin()));
    }
    key.captions.insert(key.captions.begin(), tree.Node(at).caption);
  }
  return key;
}

NodeId MachineTreeView::Find(const NodeKey& key) const {
  const discovery::MachineTree& tree = model_.tree();
  // A key below a machine fails when the machine is missing or any row on its path is out of
  // range.
  if (key.belowMachine) {
    NodeId at = tree.MachineNode(key.machine);
    for (const int row : key.rows) {
      if (at == kNoNode) return kNoNode;
      const auto children = tree.Children(at);
      if (row < 0 || static_cast<std::size_t>(row) >= children.size()) return kNoNode;
      at = children[static_cast<std::size_t>(row)];
    }
    return at;
  }
  NodeId at = kNoNode;
  // Matches captions level by level, skipping machine nodes; at each level the first non-machine
  // sibling with the matching caption is taken.
  for (const std::string& caption : key.captions) {
    const auto siblings = at == kNoNode ? tree.Roots() : tree.Children(at);
    const auto found = std::find_if(siblings.begin(), siblings.end(), [&](NodeId node) {
      return tree.Node(node).caption == caption &&
             !discovery::IsMachineImage(tree.Node(node).image);
    });
    if (found == siblings.end()) return kNoNode;
    at = *found;
  }
  return at;
}

void MachineTreeView::ExpandAll() {
  allExpanded_ = true;
  expandAll();
}

void MachineTreeView::CollapseAll() {
  allExpanded_ = false;
  expanded_.clear();
  collapseAll();
}

void MachineTreeView::RestoreState() {
  if (allExpanded_) expandAll();
  // Iterates a copy, because setExpanded fires expanded, and that handler can append to expanded_.
  // Keys that no longer find a node are kept for later arrivals.
  const std::vector<NodeKey> expanded = expanded_;
  for (const NodeKey& key : expanded) {
    const QModelIndex index = model_.IndexOf(Find(key));
    if (index.isValid()) setExpanded(index, true);
  }
  std::vector<NodeId> nodes;
  for (const NodeKey& key : selectedKeys_)
    if (const NodeId node = Find(key); node != kNoNode) nodes.push_back(node);
  // The selection is replaced wholesale, and order_ follows the key order of the nodes that were
  // found.
  restoring_ = true;
  QItemSelection selection;
  for (const NodeId node : nodes) {
    const QModelIndex index = model_.IndexOf(node);
    selection.select(index, index.siblingAtColumn(1));
  }
  selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  order_ = nodes;
  restoring_ = false;
  emit selectionEdited();
}

// Collected in depth-first preorder and opened in reverse order, so descendants open before their
// ancestors.
void MachineTreeView::ExpandBranch(NodeId branch) {
  // Only the nodes that have children (expandRecursively would mark every leaf too), the lowest
  // first so that each node's rows are laid out once, when its own node opens.
  const discovery::MachineTree& tree = model_.tree();
  std::vector<NodeId> open;
  std::vector<NodeId> pending{branch};
  while (!pending.empty()) {
    const NodeId node = pending.back();
    pending.pop_back();
    if (tree.Children(node).empty()) continue;
    open.push_back(node);
    pending.insert(pending.end(), tree.Children(node).begin(), tree.Children(node).end());
  }
  for (auto at = open.rbegin(); at != open.rend(); ++at)
    setExpanded(model_.IndexOf(*at), true);
}

bool MachineTreeView::IsWithin(NodeId node, NodeId branch) const {
  // The node itself counts as within its own branch.
  for (NodeId at = node; at != kNoNode; at = model_.tree().Node(at).parent)
    if (at == branch) return true;
  return false;
}

void MachineTreeView::RowsArrived(const QModelIndex& parent, int first, int last) {
  // Each inserted row is treated as the top of a branch that has arrived.
  std::vector<NodeId> nodes;
  for (int row = first; row <= last; ++row)
    if (const NodeId node = model_.NodeOf(model_.index(row, 0, parent)); node != kNoNode)
      nodes.push_back(node);
  BranchesArrived(nodes);
}

void MachineTreeView::BranchesArrived(const std::vector<NodeId>& branches) {
  const discovery::MachineTree& tree = model_.tree();
  for (const NodeId node : branches) {
    // With everything expanded, the parent is opened as well, since it may have arrived just
    // before this child and still be closed.
    if (allExpanded_) {
      // A provider or domain node arrives before its first child: it opens with that child.
      const NodeId parent = tree.Node(node).parent;
      if (parent != kNoNode) setExpanded(model_.IndexOf(parent), true);
      ExpandBranch(node);
    } else {
      for (const NodeKey& key : expanded_) {
        const NodeId open = Find(key);
        if (open != kNoNode && IsWithin(open, node)) setExpanded(model_.IndexOf(open), true);
      }
    }
    QItemSelection again;
    std::vector<NodeId> nodes;
    // Reselects only the remembered nodes that lie in this branch and are not already in order_.
    for (const NodeKey& key : selectedKeys_) {
      const NodeId chosen = Find(key);
      if (chosen == kNoNode || !IsWithin(chosen, node) ||
          std::find(order_.begin(), order_.end(), chosen) != order_.end())
        continue;
      const QModelIndex at = model_.IndexOf(chosen);
      again.select(at, at.siblingAtColumn(1));
      nodes.push_back(chosen);
    }
    if (nodes.empty()) continue;
    restoring_ = true;
    selectionModel()->select(again, QItemSelectionModel::Select);
    restoring_ = false;
    // In the order the user chose them.
    order_.clear();
    // Rebuilt from the remembered keys, so order_ stays in the user's order and holds only nodes
    // that are currently selected.
    for (const NodeKey& key : selectedKeys_) {
      const NodeId chosen = Find(key);
      if (chosen != kNoNode && selectionModel()->isSelected(model_.IndexOf(chosen)))
        order_.push_back(chosen);
    }
    emit selectionEdited();
  }
}

void MachineTreeView::RowsLeaving(const QModelIndex& parent, int first, int last) {
  // Runs before the rows go, while the nodes can still be looked up.
  for (int row = first; row <= last; ++row)
    BranchLeaving(model_.NodeOf(model_.index(row, 0, parent)));
}

void MachineTreeView::BranchLeaving(NodeId branch) {
  // Their IDs may soon name other nodes.
  std::erase_if(order_, [&](NodeId node) { return IsWithin(node, branch); });
}

void MachineTreeView::startDrag(Qt::DropActions supportedActions) {
  // No drag starts with an empty live selection. The payload is only the model's token, offered as
  // a copy.
  if (Selection().empty()) return;
  auto* drag = new QDrag(this);
  drag->setMimeData(model_.mimeData({}));
  drag->exec(supportedActions & Qt::CopyAction, Qt::CopyAction);
}

}  // namespace lw::app::ui
