#pragma once

#include <QAbstractItemModel>
#include <QIcon>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "discovery/tree/MachineTree.h"

namespace lw::app::ui {

/// The mime type of a drag from the machine tree; what is dragged is the tree's selection.
inline constexpr const char* kMachineTreeMimeType = "application/x-linkwright-machine-tree";

/// Adapts the discovery tree to a Qt tree view: two columns, Caption and Value, an icon per node
/// kind. The tree is the data; it is changed on the owner thread only. A change it makes on its
/// own (a loader's batch) reaches the view row by row, a rebuild as one reset; a command's change
/// runs between BeginChange and EndChange (one reset, however many nodes moved). Every index
/// carries its node's ID, and every lookup checks that the node is still alive.
class MachineTreeModel : public QAbstractItemModel, private discovery::TreeObserver {
  Q_OBJECT

 public:
  MachineTreeModel(discovery::MachineTree& tree, QObject* parent = nullptr);
  ~MachineTreeModel() override;

  discovery::MachineTree& tree() const { return tree_; }
  discovery::NodeId NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(discovery::NodeId node, int column = 0) const;
  static QIcon IconOf(int image);

  void BeginChange();
  void EndChange();
  int resetCount() const { return resets_; }
  /// True while rows are being removed (a selection lost then is not the user's doing).
  bool removingRows() const { return removing_; }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }

  /// The payload of this model's drags; a drop accepts only its own tree's.
  QByteArray DragToken() const;
  /// Why the machine of a record is red, for the tooltip of a red machine's row.
  using RedReasonSource = std::function<std::string(std::int32_t recordId)>;
  void SetRedReasonSource(RedReasonSource source) { redReason_ = std::move(source); }

 signals:
  void changed();
  /// In a regroup, before the branch below `node` goes (its nodes are still there).
  void branchLeaving(discovery::NodeId node);
  /// After a regroup: the branches that came, by their top nodes.
  void branchesArrived(const std::vector<discovery::NodeId>& nodes);

 private:
  // TreeObserver
  void BeforeInsert(discovery::NodeId parent, std::size_t row) override;
  void AfterInsert() override;
  void BeforeRemove(discovery::NodeId parent, std::size_t row) override;
  void AfterRemove() override;
  void BeforeReset() override;
  void AfterReset() override;
  void BeforeRegroup() override;
  void AfterRegroup() override;

  std::span<const discovery::NodeId> SiblingsOf(discovery::NodeId parent) const;
  int RowOf(discovery::NodeId node) const;
  void Reset();

  discovery::MachineTree& tree_;
  RedReasonSource redReason_;
  // Each node's row among its siblings, renumbered one list of siblings at a time when found
  // stale.
  mutable std::vector<int> rows_;
  int resets_ = 0;
  bool changing_ = false;  // between BeginChange and EndChange: the tree's own reports wait
  bool treeResetting_ = false;
  bool removing_ = false;
  // A regroup reaches the view as one change of layout: rows are only noted as they come and go,
  // and the persistent indexes are moved once at its end (row by row, each insertion costs a look
  // at every persistent index, and with Expand All there are thousands).
  bool regrouping_ = false;
  discovery::NodeId insertParent_ = discovery::kNoNode;
  std::size_t insertRow_ = 0;
  std::vector<discovery::NodeId> arrived_;
  std::vector<bool> gone_;  // by node ID: removed during the regroup
};

}  // namespace lw::app::ui
