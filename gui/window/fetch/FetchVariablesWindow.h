#pragma once

#include <QAction>
#include <QMenu>
#include <QStatusBar>
#include <QTreeView>
#include <QWidget>

#include "gui/window/results/ResultListModel.h"

namespace lw::app::ui {

/// "Fetch variables" (TMachineFetchVariables): the deployment variables of every machine of the
/// last Fetch Variables run, one row per variable. Stays above the other windows; closing only
/// hides it, the rows stay until the next fetch run or "&Clear".
class FetchVariablesWindow : public QWidget {
  Q_OBJECT

 public:
  explicit FetchVariablesWindow(QWidget* parent = nullptr);

  ResultListModel* model() const { return model_; }
  QTreeView* list() const { return list_; }
  QMenu* popupMenu() const { return popup_; }
  QAction* exportAction() const { return export_; }
  QAction* clearAction() const { return clear_; }

  /// AddVariableRow: domain, machine, variable name and its value, image 0.
  void AddVariableRow(std::string_view domain, std::string_view machine, std::string_view value,
                      std::string_view variable);
  /// Empties the list and shows the window above the others, without blocking.
  void StartFetch();
  void BuildPopupMenu();
  void ExportData();

 private:
  ResultListModel* model_;
  QTreeView* list_;
  QMenu* popup_;
  QAction* export_;
  QAction* clear_;
};

}  // namespace lw::app::ui
