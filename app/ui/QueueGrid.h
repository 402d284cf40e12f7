#pragma once

#include <QLabel>
#include <QTableView>
#include <optional>
#include <vector>

#include "widgets/TableModel.h"

namespace lw::app::ui {

/// The queue's grid: accepts machines dragged from the machine tree, and shows the notice
/// "Drag 'n Drop Machines from Machine Tree" over itself while the queue is empty (a drop onto
/// the notice lands on the grid).
class QueueGrid : public QTableView {
  Q_OBJECT

 public:
  explicit QueueGrid(QWidget* parent = nullptr);
  /// Only drags of `model`'s rows are taken, and only while `view` has a selection.
  void SetDragSource(QAbstractItemView* view, const widgets::TableModel* model) {
    source_ = view;
    sourceModel_ = model;
  }
  void SetNoticeShown(bool shown);
  QLabel* notice() const { return notice_; }

 signals:
  /// The table rows of the machine tree that were dropped.
  void machinesDropped(const std::vector<int>& treeRows);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::optional<std::vector<int>> Accepted(const QDropEvent* event) const;
  void PlaceNotice();

  QAbstractItemView* source_ = nullptr;
  const widgets::TableModel* sourceModel_ = nullptr;
  QLabel* notice_;
};

}  // namespace lw::app::ui
