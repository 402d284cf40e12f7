/*
 * Shows the failed-computers table in a sortable grid, with the Management button's menu holding
 * the list commands. A TableModel wraps the table, and a filter proxy narrows it to the machines
 * set by SetMachineFilter. The proxy reads the area's own filter_ by reference, so after a change
 * only Changed needs calling. The commands act on the table and refresh the model, whose refreshed
 * signal updates the command states and the filter bar. SetRunActive disables the area and its
 * context menu while a run is active.
 */
#include "gui/window/results/FailedComputersArea.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "adminlib/MessageDialogs.h"
#include "app/results/RunTables.h"
#include "app/results/TableFileKind.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/window/TableFileCommands.h"

namespace lw::app::ui {
namespace {

constexpr const char* kFailedFilter = "Failed Computers List (*.fcl)";
// Index of the Machine column in the model's column list below; the proxy compares this column's
// text with the filter's names.
constexpr int kMachineColumn = 2;

/// Sorts like the grid and keeps only the rows of the chosen machines.
class MachineFilterProxy : public QSortFilterProxyModel {
 public:
  MachineFilterProxy(const std::optional<std::set<std::string>>& machines, QObject* parent)
      : QSortFilterProxyModel(parent), machines_(machines) {}
  void Changed() { invalidateFilter(); }

 protected:
  bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
    // With no filter every row passes. Otherwise a row passes only when its machine text is in the
    // set, compared exactly, case included.
    if (!machines_) return true;
    const QString machine =
        sourceModel()->index(row, kMachineColumn, parent).data(Qt::DisplayRole).toString();
    return machines_->count(machine.toStdString()) > 0;
  }

 private:
  // Refers to the owning area's filter_, so a new value there takes effect at the next
  // invalidateFilter with no copy. The proxy is a child of the area's grid, so the member outlives
  // it.
  const std::optional<std::set<std::string>>& machines_;
};

}  // namespace

FailedComputersArea::FailedComputersArea(tables::Table& failedComputers, QWidget* parent)
    : QWidget(parent), table_(failedComputers) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* row = new QHBoxLayout;
  label_ =
      new QLabel(QStringLiteral("Remote computers that failed during deployment process"), this);
  row->addWidget(label_);
  row->addStretch();
  reApply_ = new QPushButton(QStringLiteral("Re-&Apply"), this);  // &R is the Results tab's
  reApply_->setObjectName(QStringLiteral("btnReApply"));
  management_ = new QPushButton(QStringLiteral("Management"), this);
  row->addWidget(reApply_);
  row->addWidget(management_);
  layout->addLayout(row);
  filterBar_ = new FilterBar(this);
  layout->addWidget(filterBar_);
  connect(filterBar_, &FilterBar::showAllClicked, this, &FailedComputersArea::showAllRequested);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("PopupMenuFailedPC"));
  delete_ = menu_->addAction(QStringLiteral("Delete Selected"), this,
                             &FailedComputersArea::DeleteSelected);
  clear_ = menu_->addAction(QStringLiteral("Clear All"), this, &FailedComputersArea::ClearAll);
  menu_->addSeparator();
  load_ = menu_->addAction(QStringLiteral("&Load List"), this,
                           [this] { LoadList(tables::LoadMode::Replace); });
  save_ = menu_->addAction(QStringLiteral("&Save List"), this, &FailedComputersArea::SaveList);
  merge_ = menu_->addAction(QStringLiteral("&Merge List"), this,
                            [this] { LoadList(tables::LoadMode::Append); });
  management_->setMenu(menu_);
  connect(menu_, &QMenu::aboutToShow, this, &FailedComputersArea::UpdateCommandStates);

  grid_ = new QTableView(this);
  grid_->setObjectName(QStringLiteral("VktDbGridFailedPC"));
  model_ = new widgets::TableModel(failedComputers,
                                   {{std::string(kProviderNameField), QStringLiteral("Provider")},
                                    {std::string(kDomainNameField), QStringLiteral("Domain")},
                                    {std::string(kMachineNameField), QStringLiteral("Machine")},
                                    {std::string(kFailReasonField), QStringLiteral("Fail Reason")},
                                    {std::string(kChangeField), QStringLiteral("Change")},
                                    {std::string(kPathField), QStringLiteral("Path")}},
                                   grid_);
  // The proxy is handed filter_ while it is still empty, so every row shows at first.
  auto* proxy = new MachineFilterProxy(filter_, grid_);
  shown_ = proxy;
  shown_->setSourceModel(model_);
  // Sorting uses the model's EditRole data rather than its display text.
  shown_->setSortRole(Qt::EditRole);
  grid_->setModel(shown_);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setSortingEnabled(true);
  grid_->sortByColumn(0, Qt::AscendingOrder);
  grid_->verticalHeader()->hide();
  // The same row height as the queue above it.
  grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
  grid_->setWordWrap(false);
  // Narrow enough that the reason is in sight on a small screen (1024 pixels wide, the tree
  // beside): the provider is the same on every row, a cut name shows whole in its tooltip.
  constexpr int kWidths[] = {110, 90, 130, 260, 80};
  // Widths for the first five columns only; the sixth, Path, takes the rest through the stretched
  // last section.
  for (int column = 0; column < 5; ++column)
    grid_->horizontalHeader()->resizeSection(column, kWidths[column]);
  grid_->horizontalHeader()->setStretchLastSection(true);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // No context menu while a run is active, matching the disabled Management button.
    if (!runActive_) menu_->popup(grid_->viewport()->mapToGlobal(at));
  });
  layout->addWidget(grid_, 1);

  connect(reApply_, &QPushButton::clicked, this, [this] {
    reApply_->setEnabled(false);  // until the re-apply has run
    emit reApplyRequested();
  });
  // Any change to the table re-runs the states and the bar's counts.
  connect(model_, &widgets::TableModel::refreshed, this, [this] {
    UpdateCommandStates();
    ShowFilterBar();
  });
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &FailedComputersArea::UpdateCommandStates);
  UpdateCommandStates();
}

void FailedComputersArea::SetRunActive(bool active) {
  runActive_ = active;
  label_->setEnabled(!active);
  management_->setEnabled(!active);
  grid_->setEnabled(!active);
  // The grid in the button face while disabled, in the window colour otherwise.
  QPalette colours = grid_->palette();
  colours.setColor(QPalette::Base,
                   QApplication::palette().color(active ? QPalette::Button : QPalette::Base));
  grid_->setPalette(colours);
  UpdateCommandStates();
}

void FailedComputersArea::SetMachineFilter(std::optional<std::set<std::string>> machines,
                                           const QString& outcome) {
  // The proxy sees the new set at once through its reference. Changed then refilters, before the
  // bar counts the shown rows.
  filter_ = std::move(machines);
  filterOutcome_ = filter_ ? outcome : QString();
  static_cast<MachineFilterProxy*>(shown_)->Changed();
  ShowFilterBar();
  UpdateCommandStates();
}

void FailedComputersArea::ShowFilterBar() {
  if (!filter_) {
    filterBar_->Hide();
    return;
  }
  // Counts come from the proxy and the whole table, for example 2 of 9 rows. The note tells which
  // commands follow the narrowing.
  filterBar_->Show(filterOutcome_, shown_->rowCount(), static_cast<int>(table_.RecordCount()),
                   QStringLiteral("Save List and Re-Apply take these"));
}

std::vector<std::size_t> FailedComputersArea::ShownRows() const {
  std::vector<std::size_t> rows;
  for (int row = 0; row < shown_->rowCount(); ++row)
    rows.push_back(static_cast<std::size_t>(shown_->mapToSource(shown_->index(row, 0)).row()));
  std::sort(rows.begin(), rows.end());
  return rows;
}

void FailedComputersArea::CopyShownRows(tables::Table& into) const {
  for (const std::size_t row : ShownRows())
    CopyRow(table_, row, into);
}

void FailedComputersArea::UpdateCommandStates() {
  // What the bar narrows the grid to is what the commands take.
  const bool rows = filter_ ? shown_->rowCount() > 0 : !table_.IsEmpty();
  reApply_->setEnabled(!runActive_ && rows);
  // Delete also needs a selection, which is why selectionChanged is connected to this method.
  delete_->setEnabled(rows && grid_->selectionModel()->hasSelection());
  clear_->setEnabled(rows);
  save_->setEnabled(rows);
}

void FailedComputersArea::DeleteSelected() {
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
    rows.push_back(static_cast<std::size_t>(shown_->mapToSource(index).row()));
  if (rows.empty()) return;
  if (!adminlib::ConfirmYesNo("Continue deleting the selected items?", "Delete Records")) return;
  DeleteTableRows(table_, rows);
  model_->Refresh();
}

void FailedComputersArea::ClearAll() {
  if (table_.IsEmpty()) return;
  if (!adminlib::ConfirmYesNo("Continue clearing all items?", "Clear Records")) return;
  // Empties the table; the refresh then disables the commands that need rows.
  table_.EmptyTable();
  model_->Refresh();
}

void FailedComputersArea::LoadList(tables::LoadMode mode) {
  const QString file = widgets::CurrentFileDialogs().OpenFileName(
      this, {mode == tables::LoadMode::Append ? QStringLiteral("Merge List")
                                              : QStringLiteral("Load List"),
             QLatin1String(kFailedFilter),
             QStringLiteral("fcl"),
             {}});
  // A cancelled dialog leaves the table as it was. A replacing load asks no confirmation here.
  if (file.isEmpty()) return;
  ReadTableFile(table_, file, mode, kFailedComputersKind);
  model_->Refresh();
}

void FailedComputersArea::SaveList() {
  if (table_.IsEmpty()) return;
  const QString file = widgets::CurrentFileDialogs().SaveFileName(
      this, {QStringLiteral("Save List"), QLatin1String(kFailedFilter), QStringLiteral("fcl"), {}},
      nullptr);
  if (file.isEmpty()) return;
  // Unfiltered, the table is written as it is. Otherwise a new table with the same fields takes
  // copies of the shown rows, in table order, and that table is written.
  if (!filter_) {
    WriteTableFile(table_, file, QStringLiteral("fcl"));
    return;
  }
  tables::Table shown(FailedComputersFields());
  CopyShownRows(shown);
  WriteTableFile(shown, file, QStringLiteral("fcl"));
}

}  // namespace lw::app::ui
