#include "gui/window/results/DetailedResultsTab.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>
#include <exception>

#include "adminlib/MessageDialogs.h"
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
  exportMenu_ = new QMenu(exportButton_);
  exportMenu_->setObjectName(QStringLiteral("PopupMenuExportResult"));
  exportButton_->setMenu(exportMenu_);
  connect(exportMenu_, &QMenu::aboutToShow, this, &DetailedResultsTab::BuildExportMenu);
  buttons->addWidget(exportButton_);
  buttons->addStretch();
  layout->addLayout(buttons);

  model_ = new StatusGroupModel(statusQueue, this);
  grid_ = new QTreeView(this);
  grid_->setObjectName(QStringLiteral("grdStatus"));
  grid_->setModel(model_);
  grid_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  grid_->setUniformRowHeights(true);
  grid_->header()->resizeSection(0, 185);
  grid_->header()->setStretchLastSection(true);
  layout->addWidget(grid_, 1);
  connect(model_, &StatusGroupModel::refreshed, this, [this] {
    ExpandGroups();
    emit countChanged(table_.RecordCount());
  });

  popup_ = new QMenu(this);
  popup_->addAction(QStringLiteral("Delete"), this, &DetailedResultsTab::DeleteSelected);
  popup_->addSeparator();
  popup_->addAction(QStringLiteral("&Load From File"), this,
                    [this] { LoadFromFile(tables::LoadMode::Replace); });
  popup_->addAction(QStringLiteral("&Merge From File"), this,
                    [this] { LoadFromFile(tables::LoadMode::Append); });
  popup_->addAction(QStringLiteral("&Save To File"), this, &DetailedResultsTab::SaveToFile);
  popup_->addSeparator();
  popup_->addAction(QStringLiteral("&Print..."), this, [this] { Print(false); });
  popup_->addAction(QStringLiteral("P&rint Preview"), this, [this] { Print(true); });
  grid_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const bool rows = !table_.IsEmpty();
    const QList<QAction*> actions = popup_->actions();
    actions[0]->setEnabled(rows && grid_->selectionModel()->hasSelection());  // Delete
    actions[4]->setEnabled(rows);                                             // Save
    actions[6]->setEnabled(rows);
    actions[7]->setEnabled(rows);
    popup_->popup(grid_->viewport()->mapToGlobal(at));
  });
}

void DetailedResultsTab::ExpandGroups() {
  for (int group = 0; group < model_->groupCount(); ++group) {
    grid_->setFirstColumnSpanned(group, {}, true);
    grid_->setExpanded(model_->index(group, 0), true);
  }
}

widgets::PrintSections DetailedResultsTab::Sections() const {
  widgets::PrintSections sections{{kTitle, model_->ShownGrid()}};
  if (summary_) {
    for (auto& section : summary_())
      sections.push_back(std::move(section));
  }
  return sections;
}

void DetailedResultsTab::BuildExportMenu() {
  if (table_.IsEmpty()) {
    SetNoDataMenu(*exportMenu_);
    return;
  }
  exportMenu_->clear();
  const QString title = QLatin1String(kTitle);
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
  if (!merge && !table_.IsEmpty() &&
      !adminlib::ConfirmYesNo("Loading this data from file will delete any currently displayed "
                              "data.\r\nContinue loading?",
                              "Load Data From File"))
    return;
  ReadTableFile(table_, file, mode, kStatusQueueKind);
  model_->Refresh();
}

void DetailedResultsTab::SaveToFile() {
  if (table_.IsEmpty()) return;
  const QString file = widgets::CurrentFileDialogs().SaveFileName(
      this,
      {QStringLiteral("Save To File"), QLatin1String(kStatusFilter), QStringLiteral("sti"), {}},
      nullptr);
  if (file.isEmpty()) return;
  WriteTableFile(table_, file, QStringLiteral("sti"));
  emit countChanged(table_.RecordCount());
}

void DetailedResultsTab::Print(bool preview) {
  widgets::PrintGridsWithDialog(this, Sections(), QLatin1String(kTitle), preview);
}

}  // namespace lw::app::ui
