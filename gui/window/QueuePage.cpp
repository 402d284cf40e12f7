/*
 * Builds the machine-queue page over a shared queue table: a sortable grid with a context menu of
 * Delete, Load, Merge, Save and Add Range, an Execute button whose menu stays empty here, and the
 * failed-computers area below. Edits go straight to the table, then model_->Refresh() lets the
 * grid catch up, and the model's refreshed signal drives RefreshCount, which updates the empty
 * notice, the enabled commands and countChanged. loaderRunning_ keeps the last flag given to
 * UpdateCommandStates so selection changes and menu openings reuse it.
 */
#include "gui/window/QueuePage.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <algorithm>

#include "adminlib/MessageDialogs.h"
#include "app/queue/MachineQueueRules.h"
#include "app/results/RunTables.h"
#include "app/results/TableFileKind.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/window/PageHeader.h"
#include "gui/window/TableFileCommands.h"
#include "gui/window/results/FailedComputersArea.h"

namespace lw::app::ui {
namespace {

// Passed to the open and save dialogs, and the suffix also to WriteTableFile.
constexpr const char* kQueueFilter = "Machine Data (*.mdf)";
constexpr const char* kQueueSuffix = "mdf";

// Column order matters: the provider column is column 0, which the constructor widens to fit the
// provider name.
std::vector<widgets::TableColumn> QueueColumns() {
  return {{std::string(kProviderNameField), QStringLiteral("Provider")},
          {std::string(kDomainNameField), QStringLiteral("Domain")},
          {std::string(kMachineNameField), QStringLiteral("Machine")}};
}

void SetUpGrid(QTableView* grid) {
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid->setSortingEnabled(true);
  // Column -1 shows no sort indicator, so rows appear in table order until a header is clicked.
  grid->sortByColumn(-1, Qt::AscendingOrder);
  grid->verticalHeader()->hide();
  // Each row is one text line high plus 6 pixels.
  grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
  grid->setWordWrap(false);
  grid->horizontalHeader()->setStretchLastSection(true);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->horizontalHeader()->setDefaultSectionSize(170);
}

}  // namespace

QueuePage::QueuePage(tables::Table& queue, tables::Table& failedComputers, QWidget* parent)
    : QWidget(parent), queue_(queue) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(new PageHeader("Machine Management and ShortCuts Actions",
                                   "Merge registry file to assigned machines. Re-Apply management.",
                                   this));
  auto* actions = new QHBoxLayout;
  execute_ = new QToolButton(this);
  execute_->setObjectName(QStringLiteral("btProcessMerging"));
  execute_->setText(QStringLiteral("&Execute Action"));
  execute_->setPopupMode(QToolButton::InstantPopup);
  executeMenu_ = new QMenu(execute_);
  execute_->setMenu(executeMenu_);
  actions->addWidget(execute_);
  actions->addStretch();
  layout->addLayout(actions);

  grid_ = new QueueGrid(this);
  grid_->setObjectName(QStringLiteral("grdServiceInstall"));
  model_ = new widgets::TableModel(queue_, QueueColumns(), grid_);
  sorted_ = new QSortFilterProxyModel(grid_);
  sorted_->setSourceModel(model_);
  // The proxy sorts by the values the model gives for EditRole rather than by the displayed text.
  sorted_->setSortRole(Qt::EditRole);
  grid_->setModel(sorted_);
  SetUpGrid(grid_);
  // The provider column fits the usual provider's name.
  const QString provider = QString::fromLatin1(
      kWindowsNetworkProvider.data(), static_cast<qsizetype>(kWindowsNetworkProvider.size()));
  // Column 0 gets the provider name's text width plus 20 pixels of margin.
  grid_->horizontalHeader()->resizeSection(0,
                                           grid_->fontMetrics().horizontalAdvance(provider) + 20);
  layout->addWidget(grid_, 3);
  connect(grid_, &QueueGrid::machinesDropped, this, &QueuePage::machinesDropped);
  connect(model_, &widgets::TableModel::refreshed, this, &QueuePage::RefreshCount);
  // Selection changes re-run the rules with the stored loader flag, since the Delete command
  // depends on the selected row count.
  connect(grid_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateCommandStates(loaderRunning_); });

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("ProcessingPopupMenu"));
  delete_ = popup_->addAction(QStringLiteral("Delete"), this, &QueuePage::DeleteSelected);
  delete_->setObjectName(QStringLiteral("aiProcessingDelete"));
  popup_->addSeparator();
  load_ = popup_->addAction(QStringLiteral("&Load From File"), this, &QueuePage::LoadFromFile);
  load_->setObjectName(QStringLiteral("aiProcessingLoadFromFile"));
  merge_ = popup_->addAction(QStringLiteral("&Merge From File"), this, &QueuePage::MergeFromFile);
  merge_->setObjectName(QStringLiteral("aiProcessingMergeFromFile"));
  save_ = popup_->addAction(QStringLiteral("&Save To File"), this, &QueuePage::SaveToFile);
  save_->setObjectName(QStringLiteral("aiProcessingSaveToFile"));
  popup_->addSeparator();
  addRange_ = popup_->addAction(QStringLiteral("Add IP's Address Range to Machine Queue"), this,
                                &QueuePage::addRangeRequested);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // States are refreshed before the menu opens so it matches the current selection and queue
    // size.
    UpdateCommandStates(loaderRunning_);
    popup_->popup(grid_->viewport()->mapToGlobal(at));
  });
  // The commands answer their shortcuts while the grid has the focus.
  delete_->setShortcut(QKeySequence::Delete);
  delete_->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  grid_->addAction(delete_);

  failed_ = new FailedComputersArea(failedComputers, this);
  layout->addWidget(failed_, 2);

  // Sets the first notice, command states and count for a table that may already hold rows.
  RefreshCount();
}

QTableView* QueuePage::failedGrid() const {
  return failed_->grid();
}

std::size_t QueuePage::SelectedRowCount() const {
  // With whole-row selection, selectedRows counts each selected row once.
  return static_cast<std::size_t>(grid_->selectionModel()->selectedRows().size());
}

void QueuePage::UpdateCommandStates(bool loaderRunning) {
  loaderRunning_ = loaderRunning;
  const QueueCommandStates states =
      QueueCommandsEnabled(loaderRunning, queue_.RecordCount(), SelectedRowCount());
  delete_->setEnabled(states.deleteRows);
  load_->setEnabled(states.load);
  merge_->setEnabled(states.merge);
  save_->setEnabled(states.save);
}

void QueuePage::RefreshCount() {
  grid_->SetNoticeShown(queue_.IsEmpty());
  UpdateCommandStates(loaderRunning_);
  emit countChanged(queue_.RecordCount());
}

void QueuePage::DeleteSelected() {
  // The rules are checked again because the Delete shortcut reaches here without the menu having
  // refreshed them.
  UpdateCommandStates(loaderRunning_);
  if (!delete_->isEnabled()) return;
  if (!adminlib::ConfirmYesNo("Continue deleting the selected items?", "Delete Records")) return;
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
    rows.push_back(static_cast<std::size_t>(sorted_->mapToSource(index).row()));
  DeleteTableRows(queue_, rows);
  model_->Refresh();
}

void QueuePage::ReadQueueFile(const QString& file, tables::LoadMode mode) {
  // kMachineQueueKind tells ReadTableFile what kind of file to expect; the model is refreshed
  // afterwards either way.
  ReadTableFile(queue_, file, mode, kMachineQueueKind);
  model_->Refresh();
}

void QueuePage::LoadFromFile() {
  // Loading is refused while the loader runs; the confirmation is asked only when existing rows
  // would be replaced.
  if (loaderRunning_) return;
  const QString file = widgets::CurrentFileDialogs().OpenFileName(
      this, {QStringLiteral("Load From File"), kQueueFilter, kQueueSuffix, {}});
  if (file.isEmpty()) return;
  if (!queue_.IsEmpty() &&
      !adminlib::ConfirmYesNo("Loading this data from file will delete any currently displayed "
                              "data.\r\nContinue loading?",
                              "Load Data From File"))
    return;
  // The table empties itself only once the whole file has been read, so a bad file leaves the
  // queue as it was.
  ReadQueueFile(file, tables::LoadMode::Replace);
}

void QueuePage::MergeFromFile() {
  // Merging needs a non-empty queue and no running loader.
  if (loaderRunning_ || queue_.IsEmpty()) return;
  const QString file = widgets::CurrentFileDialogs().OpenFileName(
      this, {QStringLiteral("Merge From File"), kQueueFilter, kQueueSuffix, {}});
  if (!file.isEmpty()) ReadQueueFile(file, tables::LoadMode::Append);
}

void QueuePage::SaveToFile() {
  // Saving is held back only by an empty queue, not by the loader; a cancelled dialog returns an
  // empty name and nothing is written.
  if (queue_.IsEmpty()) return;
  const QString file = widgets::CurrentFileDialogs().SaveFileName(
      this, {QStringLiteral("Save To File"), kQueueFilter, kQueueSuffix, {}}, nullptr);
  if (file.isEmpty()) return;
  WriteTableFile(queue_, file, QLatin1String(kQueueSuffix));
  RefreshCount();
}

}  // namespace lw::app::ui
