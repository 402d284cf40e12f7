/*
 * Builds the Detailed Results tab around a status-queue table it does not own. A StatusGroupModel
 * groups the table's rows under one row per value of the chosen column, and a tree view shows
 * them. Each model refresh re-expands the groups, updates the filter bar and reports the row
 * count. The commands (delete, load, merge) change the table and then call Refresh so that chain
 * runs, while save, export and print only read it. Command states are recomputed when the pop-up
 * menu opens and when the loader state changes. Exports and printing read Sections, which puts the
 * shown grid first and the summary sections after it.
 */
#include "gui/window/results/DetailedResultsTab.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QVBoxLayout>
#include <exception>

#include "adminlib/MessageDialogs.h"
#include "app/queue/MachineQueueRules.h"
#include "app/results/ResultExport.h"
#include "app/results/TableFileKind.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/window/PageHeader.h"
#include "gui/window/TableFileCommands.h"
#include "gui/window/results/ResultExports.h"

namespace lw::app::ui {
namespace {

constexpr const char* kStatusFilter = "Status Information (*.sti)";
constexpr const char* kTitle = "Detailed Results";

}  // namespace

DetailedResultsTab::DetailedResultsTab(tables::Table& statusQueue,
                                       std::function<widgets::PrintSections()> summary,
                                       QWidget* parent)
    : QWidget(parent), table_(statusQueue), summary_(std::move(summary)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->addWidget(new PageHeader(QLatin1String(kTitle),
                                   QStringLiteral("Detailed results of shortcut actions."), this));
  auto* buttons = new QHBoxLayout;
  exportButton_ = new QPushButton(QStringLiteral("&Export Data"), this);
  // The menu belongs to the button and is refilled on every opening by BuildExportMenu, so its
  // entries follow whether the table holds rows at that moment.
  exportMenu_ = new QMenu(exportButton_);
  exportMenu_->setObjectName(QStringLiteral("PopupMenuExportResult"));
  exportButton_->setMenu(exportMenu_);
  connect(exportMenu_, &QMenu::aboutToShow, this, &DetailedResultsTab::BuildExportMenu);
  buttons->addWidget(exportButton_);
  buttons->addStretch();
  auto* groupLabel = new QLabel(QStringLiteral("&Group by:"), this);
  groupBy_ = new QComboBox(this);
  groupBy_->setObjectName(QStringLiteral("cbGroupBy"));
  for (int column = 0; column < StatusGroupModel::kColumnCount; ++column)
    groupBy_->addItem(StatusGroupModel::ColumnTitle(column));
  // Grouping starts on Status, which matches the Status column hidden further down; the two
  // settings must change together.
  groupBy_->setCurrentIndex(StatusGroupModel::kStatus);
  groupLabel->setBuddy(groupBy_);
  buttons->addWidget(groupLabel);
  buttons->addWidget(groupBy_);
  layout->addLayout(buttons);

  filterBar_ = new FilterBar(this);
  layout->addWidget(filterBar_);
  connect(filterBar_, &FilterBar::showAllClicked, this, &DetailedResultsTab::showAllRequested);

  model_ = new StatusGroupModel(statusQueue, this);
  grid_ = new QTreeView(this);
  grid_->setObjectName(QStringLiteral("grdStatus"));
  grid_->setModel(model_);
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setUniformRowHeights(true);
  grid_->setSortingEnabled(true);
  // The view sorts through the model, starting on the Machine column in ascending order.
  grid_->header()->setSortIndicator(StatusGroupModel::kMachine, Qt::AscendingOrder);
  grid_->header()->resizeSection(StatusGroupModel::kMachine, 185);
  grid_->header()->resizeSection(StatusGroupModel::kStatus, 220);
  // The change stays in sight beside the tree on a 1024-pixel screen.
  grid_->header()->resizeSection(StatusGroupModel::kDescriptions, 250);
  grid_->header()->resizeSection(StatusGroupModel::kChange, 90);
  grid_->header()->setStretchLastSection(true);
  // The grouped column says itself in each group's row.
  grid_->setColumnHidden(StatusGroupModel::kStatus, true);
  layout->addWidget(grid_, 1);
  // Every refresh rebuilds the group rows, whether it comes from a filter, a regrouping, a delete
  // or a load, so they are spanned and expanded again here. The count sent is the whole table's,
  // not the shown one.
  connect(model_, &StatusGroupModel::refreshed, this, [this] {
    ExpandGroups();
    ShowFilterBar();
    emit countChanged(table_.RecordCount());
  });
  // Regrouping refreshes the model. The Status column shows again whenever another column is
  // grouped, so each row keeps its status in sight.
  connect(groupBy_, &QComboBox::currentIndexChanged, this, [this](int column) {
    model_->SetGroupColumn(column);
    grid_->setColumnHidden(StatusGroupModel::kStatus, column == StatusGroupModel::kStatus);
  });

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("ProcessingPopupMenu"));
  delete_ = popup_->addAction(QStringLiteral("Delete"), this, &DetailedResultsTab::DeleteSelected);
  popup_->addSeparator();
  load_ = popup_->addAction(QStringLiteral("&Load From File"), this,
                            [this] { LoadFromFile(tables::LoadMode::Replace); });
  merge_ = popup_->addAction(QStringLiteral("&Merge From File"), this,
                             [this] { LoadFromFile(tables::LoadMode::Append); });
  save_ = popup_->addAction(QStringLiteral("&Save To File"), this, &DetailedResultsTab::SaveToFile);
  popup_->addSeparator();
  addRange_ = popup_->addAction(QStringLiteral("Add IP's Address Range to Machine Queue"), this,
                                &DetailedResultsTab::addRangeRequested);
  popup_->addSeparator();
  print_ = popup_->addAction(QStringLiteral("&Print..."), this, [this] { Print(false); });
  preview_ = popup_->addAction(QStringLiteral("P&rint Preview"), this, [this] { Print(true); });
  // States are recomputed just before the menu opens, because the selection and the table can
  // change without telling this tab.
  connect(popup_, &QMenu::aboutToShow, this, &DetailedResultsTab::UpdateCommandStates);
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { popup_->popup(grid_->viewport()->mapToGlobal(at)); });
  // Sets the states once before any menu has opened.
  UpdateCommandStates();
}

void DetailedResultsTab::SetLoaderRunning(bool running) {
  loaderRunning_ = running;
  UpdateCommandStates();
}

void DetailedResultsTab::UpdateCommandStates() {
  std::size_t selected = 0;
  // Only selected rows that TableRow maps to a table row are counted. For example, three selected
  // rows where one maps to nothing give selected = 2.
  for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
    if (model_->TableRow(index)) ++selected;
  const QueueCommandStates states =
      QueueCommandsEnabled(loaderRunning_, table_.RecordCount(), selected);
  delete_->setEnabled(states.deleteRows);
  load_->setEnabled(states.load);
  merge_->setEnabled(states.merge);
  save_->setEnabled(states.save);
  // Adding a range reads nothing from this table, so it stays enabled; printing and preview need
  // at least one record.
  addRange_->setEnabled(true);
  print_->setEnabled(!table_.IsEmpty());
  preview_->setEnabled(!table_.IsEmpty());
}

void DetailedResultsTab::SetMachineFilter(std::optional<std::set<std::string>> machines,
                                          const QString& outcome) {
  // The outcome is stored before the model call, because that call refreshes and the refresh
  // handler's ShowFilterBar reads filterOutcome_. With no machines the outcome is cleared.
  filterOutcome_ = machines ? outcome : QString();
  model_->SetMachineFilter(std::move(machines));  // refreshes, which shows the bar
}

int DetailedResultsTab::ShownResults() const {
  // Sums the children under each group row, which are the result rows the filter leaves; two
  // groups of 3 and 4 rows give 7.
  int shown = 0;
  for (int group = 0; group < model_->groupCount(); ++group)
    shown += model_->rowCount(model_->index(group, 0));
  return shown;
}

void DetailedResultsTab::ShowFilterBar() {
  if (!model_->filtered()) {
    filterBar_->Hide();
    return;
  }
  // The bar compares the shown results with the whole table's record count, for example 7 of 20
  // rows.
  filterBar_->Show(filterOutcome_, ShownResults(), static_cast<int>(table_.RecordCount()));
}

void DetailedResultsTab::ExpandGroups() {
  for (int group = 0; group < model_->groupCount(); ++group) {
    // Each group row spans all columns so its title is not cut at the first column's width; the
    // row is then opened.
    grid_->setFirstColumnSpanned(group, {}, true);
    grid_->setExpanded(model_->index(group, 0), true);
  }
}

widgets::PrintSections DetailedResultsTab::Sections() const {
  // The first section always exists, so callers may use front(). It holds the grid as shown,
  // filtered and grouped.
  widgets::PrintSections sections{{kTitle, model_->ShownGrid()}};
  if (summary_) {
    for (auto& section : summary_())
      sections.push_back(std::move(section));
  }
  return sections;
}

void DetailedResultsTab::BuildExportMenu() {
  // An empty table gets one disabled no-data entry in place of the export choices.
  if (table_.IsEmpty()) {
    SetNoDataMenu(*exportMenu_);
    return;
  }
  exportMenu_->clear();
  const QString title = QLatin1String(kTitle);
  // The title is captured by value. Sections is called only when the action fires, so the export
  // takes the grid as it is at that moment.
  exportMenu_->addAction(QStringLiteral("Export as HTML"), this, [this, title] {
    ExportGridAs(this, Sections(), GridFormat::Html, title);
  });
  exportMenu_->addAction(QStringLiteral("Export as EXCEL"), this, [this, title] {
    ExportGridAs(this, Sections(), GridFormat::Xlsx, title);
  });
  exportMenu_->addAction(QStringLiteral("Export as XML"), this,
                         [this, title] { ExportGridAs(this, Sections(), GridFormat::Xml, title); });
  exportMenu_->addSeparator();
  // The advanced export takes the whole table, every field, as the runner's results file does.
  exportMenu_->addAction(QStringLiteral("&Export Advanced"), this, [this, title] {
    widgets::PrintSections sections = Sections();
    // Only the first section's grid is replaced; the summary sections after it stay.
    sections.front().second = TableGrid(table_);
    ExportGridAdvanced(this, sections, title);
  });
}

void DetailedResultsTab::DeleteSelected() {
  std::vector<std::size_t> rows;
  for (const QModelIndex& index : grid_->selectionModel()->selectedRows())
    if (const std::optional<std::size_t> row = model_->TableRow(index)) rows.push_back(*row);
  if (rows.empty()) return;
  if (!adminlib::ConfirmYesNo("Continue deleting the selected items?", "Delete Records")) return;
  DeleteTableRows(table_, rows);
  // The refresh fires the refreshed handler, which reports the new count.
  model_->Refresh();
}

void DetailedResultsTab::LoadFromFile(tables::LoadMode mode) {
  const bool merge = mode == tables::LoadMode::Append;
  const QString file = widgets::CurrentFileDialogs().OpenFileName(
      this, {merge ? QStringLiteral("Merge From File") : QStringLiteral("Load From File"),
             QLatin1String(kStatusFilter),
             QStringLiteral("sti"),
             {}});
  if (file.isEmpty()) return;
  // Only a replacing load over existing rows asks first; a merge, or a load into an empty table,
  // goes straight on.
  if (!merge && !table_.IsEmpty() &&
      !adminlib::ConfirmYesNo("Loading this data from file will delete any currently displayed "
                              "data.\r\nContinue loading?",
                              "Load Data From File"))
    return;
  // The kind tells ReadTableFile which table layout the file must hold.
  ReadTableFile(table_, file, mode, kStatusQueueKind);
  model_->Refresh();
}

void DetailedResultsTab::SaveToFile() {
  // Nothing happens for an empty table, matching the save action's disabled state.
  if (table_.IsEmpty()) return;
  const QString file = widgets::CurrentFileDialogs().SaveFileName(
      this,
      {QStringLiteral("Save To File"), QLatin1String(kStatusFilter), QStringLiteral("sti"), {}},
      nullptr);
  if (file.isEmpty()) return;
  WriteTableFile(table_, file, QStringLiteral("sti"));
  // The count is reported after a save as well, although the save does not change it.
  emit countChanged(table_.RecordCount());
}

void DetailedResultsTab::Print(bool preview) {
  // Printing and preview both read Sections, so they hold the same content as the HTML export.
  widgets::PrintGridsWithDialog(this, Sections(), QLatin1String(kTitle), preview);
}

}  // namespace lw::app::ui
