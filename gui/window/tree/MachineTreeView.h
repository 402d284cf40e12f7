#pragma once

#include <QTimer>
#include <QTreeView>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/window/tree/MachineTreeModel.h"

namespace lw::app::ui {

/// The machine tree's view: whole-row extended selection under the tree's selection rule (one
/// provider, or domains only, or machines only), the selection kept in the order it was made,
/// sorting by the Caption column only, and drags of the selection. Expansion and selection
/// outlive the model's resets (a rebuild) and a machine's node being replaced (a refresh); under
/// Expand All each new node opens as it comes.
class MachineTreeView : public QTreeView {
  Q_OBJECT

 public:
  MachineTreeView(MachineTreeModel& model, QWidget* parent = nullptr);

  MachineTreeModel& machineModel() const { return model_; }
  /// The Caption column's width when its captions are short.
  static constexpr int kCaptionColumnWidth = 180;
  /// The width the Caption column needs for the longest caption of the rows that can be seen.
  int CaptionWidthNeeded() const;
  /// Widens (or narrows, down to kCaptionColumnWidth) the Caption column to that width.
  void FitCaptionColumn();
  /// The selected nodes in the order they were selected.
  std::vector<discovery::NodeId> Selection() const;
  /// Expand All and Collapse All; kept across changes of the tree like single nodes.
  void ExpandAll();
  void CollapseAll();
  /// Selects exactly these nodes (the rule applies), in this order.
  void Select(const std::vector<discovery::NodeId>& nodes);
  /// Runs `change` on the tree between the model's BeginChange and EndChange; what was expanded
  /// and selected stays so.
  template <typename Change>
  void ChangeTree(Change&& change) {
    model_.BeginChange();
    change();
    model_.EndChange();
  }

 signals:
  /// The selection changed (after the rule was applied).
  void selectionEdited();

 protected:
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
  void startDrag(Qt::DropActions supportedActions) override;

 private:
  /// A node named so that it is found again after the tree was rebuilt: providers and domains by
  /// caption, machines by record ID, rows below a machine by their position under it.
  struct NodeKey {
    std::vector<std::string> captions;
    std::int32_t machine = 0;
    bool belowMachine = false;
    std::vector<int> rows;
    bool operator==(const NodeKey&) const = default;
  };
  NodeKey KeyOf(discovery::NodeId node) const;
  discovery::NodeId Find(const NodeKey& key) const;
  /// After a reset: expands and selects again what was expanded and selected.
  void RestoreState();
  /// New rows: opened under Expand All, or opened and selected again when they replace nodes
  /// that were.
  void RowsArrived(const QModelIndex& parent, int first, int last);
  void BranchesArrived(const std::vector<discovery::NodeId>& branches);
  void RowsLeaving(const QModelIndex& parent, int first, int last);
  void BranchLeaving(discovery::NodeId branch);
  bool IsWithin(discovery::NodeId node, discovery::NodeId branch) const;
  /// Opens every node of a new branch that has children (under Expand All).
  void ExpandBranch(discovery::NodeId branch);

  // Kept as keys while the user works, since node IDs do not survive a change of the tree.
  std::vector<NodeKey> expanded_;
  std::vector<NodeKey> selectedKeys_;
  bool allExpanded_ = false;

  MachineTreeModel& model_;
  std::vector<discovery::NodeId> order_;
  bool restoring_ = false;
  QTimer fitCaptions_;
};

}  // namespace lw::app::ui
