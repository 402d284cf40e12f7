#pragma once

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QTreeView>
#include <functional>

#include "gui/widgets/GridPrinting.h"
#include "gui/window/results/StatusGroupModel.h"

namespace lw::app::ui {

class PageHeader;

/// The "Detailed Results" tab: the results grouped by Status, the "&Export Data" button (HTML,
/// Excel, XML, advanced) and the grid's pop-up menu (delete, load, merge and save ".sti", print,
/// print preview).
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

 private:
  void ExpandGroups();

  tables::Table& table_;
  std::function<widgets::PrintSections()> summary_;
  StatusGroupModel* model_;
  QTreeView* grid_;
  QPushButton* exportButton_;
  QMenu* exportMenu_;
  QMenu* popup_;
};

}  // namespace lw::app::ui
