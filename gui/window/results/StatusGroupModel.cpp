#include "gui/window/results/StatusGroupModel.h"

#include <QFont>
#include <algorithm>
#include <map>

#include "app/results/RunTables.h"

namespace lw::app::ui {
namespace {

constexpr quintptr kGroupRow = 0;  // internal id of a group row; a result row holds its group's id

}  // namespace

StatusGroupModel::StatusGroupModel(tables::Table& statusQueue, QObject* parent)
    : QAbstractItemModel(parent),
      table_(statusQueue),
      changes_(statusQueue, {{std::string(kMachineNameField), QStringLiteral("Machine")}}) {
  table_.AddObserver(this);
  connect(&changes_, &widgets::TableModel::refreshed, this, &StatusGroupModel::Follow);
  Rebuild();
}

StatusGroupModel::~StatusGroupModel() {
  table_.RemoveObserver(this);
}

void StatusGroupModel::AfterInsert(const tables::Table& table, std::size_t row) {
  if (row + 1 != table.RecordCount()) regroup_ = true;  // not an append
}

void StatusGroupModel::AfterEdit(const tables::Table&, std::size_t row, std::size_t) {
  // Filling a row appended since the last batch is part of its append.
  if (row < placed_) regroup_ = true;
}

void StatusGroupModel::SetMachineFilter(std::optional<std::set<std::string>> machines) {
  filter_ = std::move(machines);
  Rebuild();
}

void StatusGroupModel::Refresh() {
  changes_.Refresh();  // follows through its signal
}

void StatusGroupModel::Follow() {
  const std::size_t rows = table_.RecordCount();
  if (regroup_ || rows < placed_) {
    Rebuild();
    return;
  }
  for (std::size_t row = placed_; row < rows; ++row)
    Place(row);
  placed_ = rows;
  // The group rows show their counts.
  if (!groups_.empty()) emit dataChanged(index(0, 0), index(groupCount() - 1, 0));
  emit refreshed();
}

void StatusGroupModel::Rebuild() {
  beginResetModel();
  regroup_ = false;
  groups_.clear();
  const std::size_t machine = table_.FieldIndex(kMachineNameField);
  const std::size_t status = table_.FieldIndex(kStatusField);
  std::map<std::string, std::vector<Result>> byStatus;
  const std::size_t rows = table_.RecordCount();
  for (std::size_t row = 0; row < rows; ++row) {
    std::string name = table_.TextAt(row, machine);
    if (filter_ && !filter_->count(name)) continue;
    byStatus[table_.TextAt(row, status)].push_back({std::move(name), row});
  }
  for (auto& [text, results] : byStatus) {
    std::stable_sort(results.begin(), results.end(),
                     [](const Result& a, const Result& b) { return a.machine < b.machine; });
    groups_.push_back({nextGroupId_++, text, std::move(results)});
  }
  placed_ = rows;
  ++rebuilds_;
  endResetModel();
  emit refreshed();
}

void StatusGroupModel::Place(std::size_t row) {
  std::string machine = table_.TextAt(row, kMachineNameField);
  if (filter_ && !filter_->count(machine)) return;
  std::string status = table_.TextAt(row, kStatusField);
  auto group = std::lower_bound(groups_.begin(), groups_.end(), status,
                                [](const Group& g, const std::string& s) { return g.status < s; });
  if (group == groups_.end() || group->status != status) {
    const int at = static_cast<int>(group - groups_.begin());
    beginInsertRows({}, at, at);
    group = groups_.insert(group, {nextGroupId_++, std::move(status), {}});
    endInsertRows();
  }
  // After the results of the same machine: a later row comes later, as in a stable sort.
  auto place = std::upper_bound(
      group->results.begin(), group->results.end(), machine,
      [](const std::string& name, const Result& result) { return name < result.machine; });
  const int at = static_cast<int>(place - group->results.begin());
  beginInsertRows(createIndex(static_cast<int>(group - groups_.begin()), 0, kGroupRow), at, at);
  group->results.insert(place, {std::move(machine), row});
  endInsertRows();
}

const StatusGroupModel::Group* StatusGroupModel::GroupOf(const QModelIndex& result) const {
  for (const Group& group : groups_)
    if (group.id == result.internalId()) return &group;
  return nullptr;
}

GridText StatusGroupModel::ShownGrid() const {
  GridText grid;
  grid.headers = {"Machine", "Status", "Descriptions"};
  for (const Group& group : groups_) {
    for (const Result& result : group.results) {
      grid.rows.push_back({table_.TextAt(result.row, kMachineNameField), group.status,
                           table_.TextAt(result.row, kDescriptionsField)});
    }
  }
  return grid;
}

std::optional<std::size_t> StatusGroupModel::TableRow(const QModelIndex& index) const {
  if (!index.isValid() || index.internalId() == kGroupRow) return std::nullopt;
  const Group* group = GroupOf(index);
  if (!group || static_cast<std::size_t>(index.row()) >= group->results.size()) return std::nullopt;
  return group->results[static_cast<std::size_t>(index.row())].row;
}

QModelIndex StatusGroupModel::index(int row, int column, const QModelIndex& parent) const {
  if (row < 0 || column < 0 || column >= columnCount()) return {};
  if (!parent.isValid()) {
    if (row >= groupCount()) return {};
    return createIndex(row, column, kGroupRow);
  }
  if (parent.internalId() != kGroupRow) return {};
  if (parent.row() >= groupCount()) return {};
  const Group& group = groups_[static_cast<std::size_t>(parent.row())];
  if (static_cast<std::size_t>(row) >= group.results.size()) return {};
  return createIndex(row, column, group.id);
}

QModelIndex StatusGroupModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == kGroupRow) return {};
  const Group* group = GroupOf(child);
  if (!group) return {};
  return createIndex(static_cast<int>(group - groups_.data()), 0, kGroupRow);
}

int StatusGroupModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return groupCount();
  if (parent.internalId() != kGroupRow || parent.column() != 0) return 0;
  if (parent.row() >= groupCount()) return 0;
  return static_cast<int>(groups_[static_cast<std::size_t>(parent.row())].results.size());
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
          .arg(group.results.size());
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
