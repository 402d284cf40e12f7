#pragma once

#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <vector>

#include "app/queue/MachineQueueRules.h"
#include "tables/Table.h"
#include "widgets/CancelPane.h"
#include "widgets/TableModel.h"

class QAction;

namespace lw::app::ui {

/// The left side of the main window: the "Available &Machines" page with its toolbars, a list of
/// the machine table's machines to drag onto the queue, and its status bar ("Machines: %2d" and
/// the tree's cancel pane). The machine tree with its node kinds and loader threads takes the
/// list's place later; what the queue needs from it (the selected machines, the drag) stays.
class TreePane : public QWidget {
  Q_OBJECT

 public:
  TreePane(tables::Table& machineData, QWidget* parent = nullptr);

  QTabWidget* pages() const { return pages_; }
  QTableView* view() const { return view_; }
  widgets::TableModel* model() const { return model_; }
  widgets::MenuCancelPane* treeCancel() const { return cancel_; }
  QLabel* machineCount() const { return count_; }
  QAction* addActiveMachinesAction() const { return addActive_; }

  /// The machines of the table rows given (a drag's payload).
  std::vector<TreeMachine> MachinesAt(const std::vector<int>& tableRows) const;
  /// The machines the selection covers.
  std::vector<TreeMachine> SelectedMachines() const;
  void RefreshCount();

 signals:
  void addActiveMachinesRequested();

 private:
  tables::Table& machineData_;
  QTabWidget* pages_;
  QTableView* view_;
  widgets::TableModel* model_;
  QLabel* count_;
  widgets::MenuCancelPane* cancel_;
  QAction* addActive_;
};

}  // namespace lw::app::ui
