#pragma once

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <functional>

#include "gui/widgets/GridPrinting.h"
#include "gui/window/results/FilterBar.h"
#include "gui/window/results/StatusGroupModel.h"

namespace lw::app::ui {

class PageHeader;

/// The "Detailed Results" tab: the results grouped by Status (or the column chosen in "Group
/// by") and sorted by the clicked header, the "&Export Data" button (HTML, Excel, XML,
/// advanced), the bar saying when the summary narrows the grid, and the grid's pop-up menu: the
/// queue's grid commands on this table (delete, load, merge and save ".sti", add an address
/// range to the queue), print and print preview.
class DetailedResultsTab : public QWidget {
  Q_OBJECT

 public:
  /// `summary` gives the sections that go with the results in HTML exports and printing.
  DetailedResultsTab(tables::Table& statusQueue, std::function<widgets::PrintSections()> summary,
                     QWidget* parent = nullptr);

  QTreeView* grid() const { return grid_; }
  StatusGroupModel* model() const { return model_; }
  QMenu* exportMenu() const { return exportMenu_; }
  QMenu* popupMenu() const { return popup_; }
  QPushButton* exportButton() const { return exportButton_; }
  QComboBox* groupBox() const { return groupBy_; }
  FilterBar* filterBar() const { return filterBar_; }
  QAction* deleteAction() const { return delete_; }
  QAction* loadAction() const { return load_; }
  QAction* mergeAction() const { return merge_; }
  QAction* saveAction() const { return save_; }
  QAction* addRangeAction() const { return addRange_; }
  /// The pop-up's states: the grid commands wait while a tree loader thread runs.
  void SetLoaderRunning(bool running);
  void UpdateCommandStates();
  /// Narrows the grid to `machines` and says so in the bar (`outcome` names them); nothing shows
  /// all.
  void SetMachineFilter(std::optional<std::set<std::string>> machines, const QString& outcome);
  /// The shown results and the summary, as exports and printing take them.
  widgets::PrintSections Sections() const;

  // The commands.
  void BuildExportMenu();
  void DeleteSelected();
  void LoadFromFile(tables::LoadMode mode);
  void SaveToFile();
  void Print(bool preview);

 signals:
  /// The table's row count, after every change shown, load and save.
  void countChanged(std::size_t rows);
  /// "Add IP's Address Range to Machine Queue".
  void addRangeRequested();
  /// The bar's "Show all".
  void showAllRequested();

 private:
  void ExpandGroups();
  void ShowFilterBar();
  int ShownResults() const;

  tables::Table& table_;
  std::function<widgets::PrintSections()> summary_;
  StatusGroupModel* model_;
  QTreeView* grid_;
  QPushButton* exportButton_;
  QMenu* exportMenu_;
  QMenu* popup_;
  QComboBox* groupBy_;
  FilterBar* filterBar_;
  QString filterOutcome_;
  QAction* delete_;
  QAction* load_;
  QAction* merge_;
  QAction* save_;
  QAction* addRange_;
  QAction* print_;
  QAction* preview_;
  bool loaderRunning_ = false;
};

}  // namespace lw::app::ui
