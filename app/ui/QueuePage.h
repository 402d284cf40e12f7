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

#include "app/ui/QueueGrid.h"
#include "tables/Table.h"
#include "widgets/TableModel.h"

namespace lw::app::ui {

/// The "&Machine Queue" page: the queue grid with its pop-up commands and the "&Execute Action"
/// button, and below it the failed-computers area.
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
  QTableView* failedGrid() const { return failedGrid_; }

  /// Tells the "&Execute Action" menu whether any shortcut definition exists.
  void SetDefinitionsAvailable(std::function<bool()> available) {
    definitionsAvailable_ = std::move(available);
  }

  /// Enables the commands by the queue's rules; `loaderRunning`: a tree loader thread runs.
  void UpdateCommandStates(bool loaderRunning);
  /// Shows the row count and the empty-queue notice; call after every change of the queue.
  void RefreshCount();
  std::size_t SelectedRowCount() const;

  // The commands (also what the pop-up menu runs).
  void DeleteSelected();
  void LoadFromFile();
  void MergeFromFile();
  void SaveToFile();

 signals:
  void countChanged(std::size_t rows);
  void addRangeRequested();
  void machinesDropped(const std::vector<int>& treeRows);
  /// "&Create ShortCut on Selected Machines" (true) or "&Remove ShortCut from Selected Machines".
  void shortcutActionRequested(bool create);
  /// One of the add entries shown while no definition exists: 0 Normal, 1 File Copy, 2 Directory
  /// Copy.
  void addDefinitionRequested(int kind);

 private:
  /// Loads `file` into the queue; a file that is not a queue leaves the queue as it was.
  void ReadQueueFile(const QString& file, tables::LoadMode mode);
  void BuildExecuteMenu();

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
  QTableView* failedGrid_;
  bool loaderRunning_ = false;
  std::function<bool()> definitionsAvailable_;
};

}  // namespace lw::app::ui
