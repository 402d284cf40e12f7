#pragma once

#include <QMainWindow>
#include <memory>
#include <string>
#include <vector>

#include "app/results/GridExport.h"
#include "app/run/ProcessThread.h"
#include "gui/widgets/CancelPane.h"
#include "gui/widgets/MessagePane.h"
#include "gui/widgets/QtOwnerThread.h"
#include "gui/widgets/TableModel.h"

class QComboBox;
class QHBoxLayout;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class QStandardItemModel;
class QTreeView;

namespace lw::widgets {

/// The base of the machine tool windows: one background thread over a list of machines, its
/// outcome in a grid that groups, sorts and shows a preview line per row, with progress, a
/// cancel pane ("0 Records" while idle), a message pane, Save As, Print and Print Preview.
/// A descendant gives the table (SetSource) and the thread (CreateThread); the work starts each
/// time the window is shown, and closing while it runs asks "Stop process?".
class ProcessedMachinesWindow : public QMainWindow, public app::ProcessReports {
  Q_OBJECT

 public:
  explicit ProcessedMachinesWindow(QWidget* parent = nullptr);
  ~ProcessedMachinesWindow() override;

  bool busy() const { return busy_; }
  bool threadRunning() const { return thread_ && thread_->Running(); }
  QTreeView* grid() const { return grid_; }
  QStandardItemModel* gridModel() const { return view_; }
  QComboBox* groupBy() const { return groupBy_; }
  CancelPane* cancelPane() const { return cancel_; }
  MessagePane* messagePane() const { return message_; }
  QProgressBar* progressBar() const { return progress_; }
  QAction* saveAsAction() const { return saveAs_; }
  QAction* printAction() const { return print_; }
  QAction* printPreviewAction() const { return preview_; }
  QPushButton* closeButton() const { return close_; }
  /// The table rows of the grid's selected rows, in table order.
  std::vector<std::size_t> SelectedTableRows() const;
  /// The grid's rows in the table's order, for Save As and printing.
  app::GridText GridContents() const;
  /// "Save As...": asks for the name and type, writes the file; false when nothing was saved.
  bool SaveAs();

 protected:
  /// Creates the window's table with `fields` and shows `columns` of it, with the field of the
  /// preview line ("" for none). The window owns the table, so its thread and views end first.
  tables::Table& SetSource(const std::vector<tables::FieldDef>& fields,
                           std::vector<TableColumn> columns, const std::string& previewField);
  /// The thread of one pass of the work; null for none.
  virtual std::unique_ptr<app::ProcessThread> CreateThread();
  app::OwnerThread& owner() { return owner_; }
  tables::Table* sourceTable() const { return table_.get(); }
  /// Where a descendant puts its own controls: above the grid, and beside the Close button.
  QVBoxLayout* topArea() const { return top_; }
  QHBoxLayout* buttonRow() const { return buttons_; }
  /// The preview line under a row, from the preview field's text: at most three lines.
  virtual QString PreviewText(const QString& fieldText) const;

  virtual void StartWork();
  virtual void WorkFinished();
  /// True when closing must be refused.
  virtual bool StopQuery();
  virtual void SetBusy(bool busy);
  virtual void StopWork();

  void ProcessProgress(int percent) override;
  void ProcessMessage(const std::string& text) override;
  void ProcessFinished() override;

  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void Rebuild();
  void Print(bool preview);

  QtOwnerThread owner_;
  std::unique_ptr<tables::Table> table_;
  std::unique_ptr<TableModel> source_;
  std::vector<TableColumn> columns_;
  std::string previewField_;
  QStandardItemModel* view_;
  QTreeView* grid_;
  QComboBox* groupBy_;
  QVBoxLayout* top_;
  QHBoxLayout* buttons_;
  QPushButton* close_;
  QProgressBar* progress_;
  CancelPane* cancel_;
  MessagePane* message_;
  QAction* saveAs_;
  QAction* print_;
  QAction* preview_;
  std::unique_ptr<app::ProcessThread> thread_;
  bool busy_ = false;
};

}  // namespace lw::widgets
