#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "gui/widgets/TableModel.h"
#include "gui/window/QueueGrid.h"
#include "tables/Table.h"

namespace lw::app::ui {

class FailedComputersArea;

/// The "&Machine Queue" page: the queue grid with its pop-up commands and the "&Execute Action"
/// button (its menu is built by the run commands), and below it the failed-computers area.
class QueuePage : public QWidget {
  Q_OBJECT

 public:
  QueuePage(tables::Table& queue, tables::Table& failedComputers, QWidget* parent = nullptr);

  QueueGrid* grid() const { return grid_; }
  widgets::TableModel* model() const { return model_; }
  QToolButton* executeButton() const { return execute_; }
  QMenu* executeMenu() const { return executeMenu_; }
  QMenu* popupMenu() const { return popup_; }
  QAction* deleteAction() const { return delete_; }
  QAction* loadAction() const { return load_; }
  QAction* mergeAction() const { return merge_; }
  QAction* saveAction() const { return save_; }
  QAction* addRangeAction() const { return addRange_; }
  FailedComputersArea* failedArea() const { return failed_; }
  QTableView* failedGrid() const;

  /// Enables the commands by the queue's rules; `loaderRunning`: a tree loader thread runs.
  void UpdateCommandStates(bool loaderRunning);
  /// Shows the row count and the empty-queue notice; call after every change of the queue.
  void RefreshCount();
  std::size_t SelectedRowCount() const;

  /// Adds a queue file's rows (a file that is not a queue is said and changes nothing).
  void MergeQueueFile(const QString& file) { ReadQueueFile(file, tables::LoadMode::Append); }

  // The commands (also what the pop-up menu runs).
  void DeleteSelected();
  void LoadFromFile();
  void MergeFromFile();
  void SaveToFile();

 signals:
  void countChanged(std::size_t rows);
  void addRangeRequested();
  /// The machine tree's selection was dropped onto the queue.
  void machinesDropped();

 private:
  /// Loads `file` into the queue; a file that is not a queue leaves the queue as it was.
  void ReadQueueFile(const QString& file, tables::LoadMode mode);

  tables::Table& queue_;
  QueueGrid* grid_;
  widgets::TableModel* model_;
  QSortFilterProxyModel* sorted_;
  QToolButton* execute_;
  QMenu* executeMenu_;
  QMenu* popup_;
  QAction* delete_;
  QAction* load_;
  QAction* merge_;
  QAction* save_;
  QAction* addRange_;
  FailedComputersArea* failed_;
  bool loaderRunning_ = false;
};

}  // namespace lw::app::ui
