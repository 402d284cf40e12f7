#include "app/ui/results/StatusGroupModel.h"

#include <QFont>
#include <algorithm>
#include <map>

#include "app/results/RunTables.h"

namespace lw::app::ui {
namespace {

constexpr quintptr kGroupRow = 0;  // internal id of a group row; a result row holds group + 1

}  // namespace

StatusGroupModel::StatusGroupModel(tables::Table& statusQueue, QObject* parent)
    : QAbstractItemModel(parent),
      table_(statusQueue),
      changes_(statusQueue, {{std::string(kMachineNameField), QStringLiteral("Machine")}}) {
  connect(&changes_, &widgets::TableModel::refreshed, this, &StatusGroupModel::Rebuild);
  Rebuild();
}

void StatusGroupModel::SetMachineFilter(std::optional<std::set<std::string>> machines) {
  filter_ = std::move(machines);
  Rebuild();
}

void StatusGroupModel::Refresh() {
  changes_.Refresh();  // rebuilds through its signal
}

void StatusGroupModel::Rebuild() {
  beginResetModel();
  groups_.clear();
  const std::size_t machine = table_.FieldIndex(kMachineNameField);
  const std::size_t status = table_.FieldIndex(kStatusField);
  std::map<std::string, std::vector<std::pair<std::string, std::size_t>>> byStatus;
  for (std::size_t row = 0; row < table_.RecordCount(); ++row) {
    std::string name = table_.TextAt(row, machine);
    if (filter_ && !filter_->count(name)) continue;
    byStatus[table_.TextAt(row, status)].emplace_back(std::move(name), row);
  }
  for (auto& [text, rows] : byStatus) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Group group{text, {}};
    for (const auto& entry : rows)
      group.rows.push_back(entry.second);
    groups_.push_back(std::move(group));
  }
  endResetModel();
  emit refreshed();
}

GridText StatusGroupModel::ShownGrid() const {
  GridText grid;
  grid.headers = {"Machine", "Status", "Descriptions"};
  for (const Group& group : groups_) {
    for (std::size_t row : group.rows) {
      grid.rows.push_back({table_.TextAt(row, kMachineNameField), group.status,
                           table_.TextAt(row, kDescriptionsField)});
    }
  }
  return grid;
}

std::optional<std::size_t> StatusGroupModel::TableRow(const QModelIndex& index) const {
  if (!index.isValid() || index.internalId() == kGroupRow) return std::nullopt;
  const Group& group = groups_[index.internalId() - 1];
  return group.rows[static_cast<std::size_t>(index.row())];
}

QModelIndex StatusGroupModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= columnCount()) return {};
  if (!parent.isValid()) {
    if (row >= groupCount()) return {};
    return createIndex(row, column, kGroupRow);
  }
  if (parent.internalId() != kGroupRow) return {};
  const Group& group = groups_[static_cast<std::size_t>(parent.row())];
  if (static_cast<std::size_t>(row) >= group.rows.size()) return {};
  return createIndex(row, column, static_cast<quintptr>(parent.row()) + 1);
}

QModelIndex StatusGroupModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == kGroupRow) return {};
  return createIndex(static_cast<int>(child.internalId() - 1), 0, kGroupRow);
}

int StatusGroupModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return groupCount();
  if (parent.internalId() != kGroupRow || parent.column() != 0) return 0;
  return static_cast<int>(groups_[static_cast<std::size_t>(parent.row())].rows.size());
}

int StatusGroupModel::columnCount(const QModelIndex&) const {
  return 2;
}

QVariant StatusGroupModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (index.internalId() == kGroupRow) {
    const Group& group = groups_[static_cast<std::size_t>(index.row())];
    if (role == Qt::DisplayRole && index.column() == 0)
      return QStringLiteral("Status: %1 (%2)")
          .arg(QString::fromStdString(group.status))
          .arg(group.rows.size());
    if (role == Qt::FontRole) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    return {};
  }
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const std::optional<std::size_t> row = TableRow(index);
  if (!row || *row >= table_.RecordCount()) return {};
  return QString::fromStdString(
      table_.TextAt(*row, index.column() == 0 ? kMachineNameField : kDescriptionsField));
}

QVariant StatusGroupModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
    return section == 0 ? QStringLiteral("Machine") : QStringLiteral("Descriptions");
  return QAbstractItemModel::headerData(section, orientation, role);
}

}  // namespace lw::app::ui
