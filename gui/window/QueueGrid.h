#pragma once

#include <QLabel>
#include <QTableView>
#include <functional>

namespace lw::app::ui {

/// The queue's grid: accepts machines dragged from the machine tree, and shows the notice
/// "Drag 'n Drop Machines from Machine Tree" over itself while the queue is empty (a drop onto
/// the notice lands on the grid).
class QueueGrid : public QTableView {
  Q_OBJECT

 public:
  explicit QueueGrid(QWidget* parent = nullptr);
  /// Only drags that `accepts` takes are dropped (a drag from the machine tree while it has a
  /// selection).
  void SetDragSource(std::function<bool(const QMimeData&)> accepts) {
    accepts_ = std::move(accepts);
  }
  void SetNoticeShown(bool shown);
  QLabel* notice() const { return notice_; }

 signals:
  /// The machine tree's selection was dropped.
  void machinesDropped();

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool Accepted(const QDropEvent* event) const;
  void PlaceNotice();

  std::function<bool(const QMimeData&)> accepts_;
  QLabel* notice_;
};

}  // namespace lw::app::ui
