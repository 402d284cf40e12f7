#pragma once

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <optional>
#include <set>
#include <string>

#include "gui/widgets/TableModel.h"
#include "gui/window/results/FilterBar.h"
#include "tables/Table.h"

namespace lw::app::ui {

/// The failed computers of the last run, under the machine queue: the label, "&Re-Apply",
/// "Management" (delete, clear, load, save and merge ".fcl" lists) and the grid. The whole area
/// is disabled while a run is active.
class FailedComputersArea : public QWidget {
  Q_OBJECT

 public:
  FailedComputersArea(tables::Table& failedComputers, QWidget* parent = nullptr);

  QTableView* grid() const { return grid_; }
  widgets::TableModel* model() const { return model_; }
  QPushButton* reApplyButton() const { return reApply_; }
  QPushButton* managementButton() const { return management_; }
  QMenu* managementMenu() const { return menu_; }
  QAction* deleteAction() const { return delete_; }
  QAction* clearAction() const { return clear_; }
  QAction* loadAction() const { return load_; }
  QAction* saveAction() const { return save_; }
  QAction* mergeAction() const { return merge_; }

  /// Disables the area while a run is active; enables it again after, "&Re-Apply" only with
  /// rows.
  void SetRunActive(bool active);
  /// Shows only the rows of `machines`, and says so in the bar (`outcome` names them); nothing
  /// shows all.
  void SetMachineFilter(std::optional<std::set<std::string>> machines, const QString& outcome);
  FilterBar* filterBar() const { return filterBar_; }
  /// The table rows the grid shows (all of them unless the bar narrows it), in table order:
  /// what "&Save List" writes and "&Re-Apply" requeues.
  std::vector<std::size_t> ShownRows() const;
  /// A failed computers table of the shown rows.
  void CopyShownRows(tables::Table& into) const;
  void UpdateCommandStates();
  void ShowFilterBar();

  // The commands.
  void DeleteSelected();
  void ClearAll();
  void LoadList(tables::LoadMode mode);
  void SaveList();

 signals:
  void reApplyRequested();
  /// The bar's "Show all".
  void showAllRequested();

 private:
  tables::Table& table_;
  widgets::TableModel* model_;
  QSortFilterProxyModel* shown_;
  std::optional<std::set<std::string>> filter_;
  QString filterOutcome_;
  FilterBar* filterBar_;
  QLabel* label_;
  QPushButton* reApply_;
  QPushButton* management_;
  QMenu* menu_;
  QAction* delete_;
  QAction* clear_;
  QAction* load_;
  QAction* save_;
  QAction* merge_;
  QTableView* grid_;
  bool runActive_ = false;
};

}  // namespace lw::app::ui
