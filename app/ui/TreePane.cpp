#include "app/ui/TreePane.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QMenu>
#include <QSortFilterProxyModel>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <set>

#include "app/results/RunTables.h"
#include "app/ui/MachineFileSchema.h"
#include "app/ui/PageHeader.h"

namespace lw::app::ui {

TreePane::TreePane(tables::Table& machineData, QWidget* parent)
    : QWidget(parent), machineData_(machineData) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pages_ = new QTabWidget(this);
  layout->addWidget(pages_, 1);

  auto* machines = new QWidget(pages_);
  auto* page = new QVBoxLayout(machines);
  page->setContentsMargins(2, 2, 2, 2);
  page->addWidget(
      new PageHeader("Network computers", "Enumerate LAN, manage network computers.", machines));
  auto* bar = new QToolBar(machines);
  bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  for (const char* caption : {"&Scan Network", "&Fetch", "&Update"}) {
    // The scans arrive with the machine tree's loader threads.
    auto* button = new QToolButton(bar);
    button->setText(caption);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setEnabled(false);
    bar->addWidget(button);
  }
  page->addWidget(bar);
  view_ = new QTableView(machines);
  view_->setObjectName(QStringLiteral("MachineTree"));
  model_ = new widgets::TableModel(machineData_,
                                   {{std::string(kDomainNameField), QStringLiteral("Domain")},
                                    {std::string(kMachineNameField), QStringLiteral("Machine")}},
                                   view_);
  auto* sorted = new QSortFilterProxyModel(view_);
  sorted->setSourceModel(model_);
  view_->setModel(sorted);
  view_->setSortingEnabled(true);
  view_->sortByColumn(-1, Qt::AscendingOrder);
  view_->setSelectionBehavior(QAbstractItemView::SelectRows);
  view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view_->setDragEnabled(true);
  view_->setDragDropMode(QAbstractItemView::DragOnly);
  view_->verticalHeader()->hide();
  view_->verticalHeader()->setDefaultSectionSize(view_->fontMetrics().height() + 6);
  view_->setWordWrap(false);
  view_->horizontalHeader()->setStretchLastSection(true);
  view_->setContextMenuPolicy(Qt::ActionsContextMenu);
  addActive_ = new QAction(QStringLiteral("Add Active Machines To Queue"), view_);
  addActive_->setObjectName(QStringLiteral("aiAddActiveMachinesToQueue"));
  view_->addAction(addActive_);
  connect(addActive_, &QAction::triggered, this, &TreePane::addActiveMachinesRequested);
  const auto updateAddActive = [this] {
    addActive_->setEnabled(view_->selectionModel()->hasSelection());
  };
  connect(view_->selectionModel(), &QItemSelectionModel::selectionChanged, this, updateAddActive);
  connect(model_, &widgets::TableModel::refreshed, this, updateAddActive);
  updateAddActive();
  page->addWidget(view_, 1);
  pages_->addTab(machines, QStringLiteral("Available &Machines"));
  // Filtering and Options stay hidden: no command shows them.
  const int filtering = pages_->addTab(new QWidget(pages_), QStringLiteral("&Filtering"));
  const int options = pages_->addTab(new QWidget(pages_), QStringLiteral("Options"));
  pages_->setTabVisible(filtering, false);
  pages_->setTabVisible(options, false);

  auto* status = new QWidget(this);
  auto* statusLayout = new QHBoxLayout(status);
  statusLayout->setContentsMargins(0, 2, 0, 0);
  statusLayout->setSpacing(2);
  count_ = new QLabel(status);
  count_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  count_->setContentsMargins(3, 0, 3, 0);
  cancel_ = new widgets::MenuCancelPane({}, status);
  cancel_->setObjectName(QStringLiteral("TreeCancelStatusPane"));
  statusLayout->addWidget(count_, 1);
  statusLayout->addWidget(cancel_, 1);
  layout->addWidget(status);
  connect(model_, &widgets::TableModel::refreshed, this, &TreePane::RefreshCount);
  RefreshCount();
}

void TreePane::RefreshCount() {
  count_->setText(QStringLiteral("Machines: %1").arg(machineData_.RecordCount(), 4));
}

std::vector<TreeMachine> TreePane::MachinesAt(const std::vector<int>& tableRows) const {
  std::vector<TreeMachine> machines;
  const std::size_t flag = machineData_.FieldIndex(kDataContentFlagField);
  for (int row : tableRows) {
    if (row < 0 || static_cast<std::size_t>(row) >= machineData_.RecordCount()) continue;
    const auto r = static_cast<std::size_t>(row);
    const tables::Value& value = machineData_.ValueAt(r, flag);
    const auto* number = std::get_if<std::int64_t>(&value);
    machines.push_back({machineData_.TextAt(r, kProviderNameField),
                        machineData_.TextAt(r, kDomainNameField),
                        machineData_.TextAt(r, kMachineNameField),
                        number ? static_cast<std::uint32_t>(*number) : 1u});
  }
  return machines;
}

std::vector<TreeMachine> TreePane::SelectedMachines() const {
  std::set<int> rows;
  auto* proxy = static_cast<QSortFilterProxyModel*>(view_->model());
  for (const QModelIndex& index : view_->selectionModel()->selectedRows())
    rows.insert(proxy->mapToSource(index).row());
  return MachinesAt({rows.begin(), rows.end()});
}

}  // namespace lw::app::ui
