/*
 * Presents the status table as a two-level tree: top rows are groups, one per distinct value of
 * the group column, and result rows beneath them point at table rows. Table notices only set
 * flags. The TableModel changes_ batches them, and its refreshed signal calls Follow, which either
 * places newly appended rows with insert signals or falls back to Rebuild, a full reset. Group
 * order and result order both come from Before, so the binary searches in Place agree with the
 * order Rebuild sorts into. An index's internal id tells a group row (zero) from a result row (its
 * group's id).
 */
#include "gui/window/results/StatusGroupModel.h"

#include <QFont>
#include <algorithm>

#include "app/results/RunTables.h"

namespace lw::app::ui {
namespace {

// Group ids start at 1 from nextGroupId_, so they never equal this value.
constexpr quintptr kGroupRow = 0;  // internal id of a group row; a result row holds its group's id

// Same order as the Column enum and kColumnTitles, which are indexed by column.
constexpr std::string_view kColumnFields[] = {kMachineNameField, kStatusField, kDescriptionsField,
                                              kChangeField, kPathField};
constexpr const char* kColumnTitles[] = {"Machine", "Status", "Descriptions", "Change", "Path"};

}  // namespace

StatusGroupModel::StatusGroupModel(tables::Table& statusQueue, QObject* parent)
    : QAbstractItemModel(parent),
      table_(statusQueue),
      changes_(statusQueue, {{std::string(kMachineNameField), QStringLiteral("Machine")}}) {
  // Paired with RemoveObserver in the destructor, so the table never notifies a destroyed model.
  table_.AddObserver(this);
  connect(&changes_, &widgets::TableModel::refreshed, this, &StatusGroupModel::Follow);
  // Builds the first grouping; this also clears regroup_, which starts true.
  Rebuild();
}

StatusGroupModel::~StatusGroupModel() {
  table_.RemoveObserver(this);
}

QString StatusGroupModel::ColumnTitle(int column) {
  if (column < 0 || column >= kColumnCount) return {};
  return QLatin1String(kColumnTitles[column]);
}

void StatusGroupModel::AfterInsert(const tables::Table& table, std::size_t row) {
  // With 10 records, an insert at row 9 is an append and Follow places it. An insert at row 4
  // shifts the placed rows, so everything is regrouped.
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

void StatusGroupModel::SetGroupColumn(int column) {
  // Choosing the current grouping again costs no reset.
  if (column < 0 || column >= kColumnCount || column == groupColumn_) return;
  groupColumn_ = column;
  Rebuild();
}

void StatusGroupModel::sort(int column, Qt::SortOrder order) {
  if (column < 0 || column >= kColumnCount) return;
  // Repeating the current sort costs no reset, so expanded groups in the views are kept.
  if (column == sortColumn_ && order == sortOrder_) return;
  sortColumn_ = column;
  sortOrder_ = order;
  Rebuild();
}

void StatusGroupModel::Refresh() {
  changes_.Refresh();  // follows through its signal
}

std::string StatusGroupModel::Cell(std::size_t row, int column) const {
  // Tables from before the change columns have no such field: empty.
  const std::optional<std::size_t> field =
      table_.FindField(kColumnFields[static_cast<std::size_t>(column)]);
  // A missing field reads as empty for every row, so such a table groups into one empty-valued
  // group.
  return field ? table_.TextAt(row, *field) : std::string();
}

bool StatusGroupModel::Before(const std::string& a, const std::string& b, bool groups) const {
  // Descending order reaches the groups only when the sort column is the grouping one. Grouped by
  // Status and sorted by Machine descending, groups stay ascending by status while machines
  // descend inside each group.
  const bool descending =
      sortOrder_ == Qt::DescendingOrder && (!groups || sortColumn_ == groupColumn_);
  return descending ? b < a : a < b;
}

void StatusGroupModel::Follow() {
  const std::size_t rows = table_.RecordCount();
  // Fewer rows than were placed means rows went away, so the groups' table rows can no longer be
  // trusted and only a rebuild helps.
  if (regroup_ || rows < placed_) {
    Rebuild();
    return;
  }
  // Only rows appended since the last batch are placed.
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
  const std::size_t rows = table_.RecordCount();
  for (std::size_t row = 0; row < rows; ++row) {
    // Filtered-out rows are skipped here but still counted in placed_, so Follow does not look at
    // them again.
    if (filter_ && !filter_->count(Cell(row, kMachine))) continue;
    const std::string value = Cell(row, groupColumn_);
    auto group = std::lower_bound(
        groups_.begin(), groups_.end(), value,
        [this](const Group& g, const std::string& v) { return Before(g.value, v, true); });
    // groups_ stays ordered by Before, so lower_bound finds either the group or the slot for a new
    // one, and each new group takes a fresh id.
    if (group == groups_.end() || group->value != value)
      group = groups_.insert(group, {nextGroupId_++, value, {}});
    group->results.push_back({Cell(row, sortColumn_), row});
  }
  for (Group& group : groups_) {
    // Rows were pushed in table order, so the stable sort keeps equal keys in that order.
    std::stable_sort(
        group.results.begin(), group.results.end(),
        [this](const Result& a, const Result& b) { return Before(a.key, b.key, false); });
  }
  // Every current row counts as placed, so Follow handles only later appends.
  placed_ = rows;
  ++rebuilds_;
  endResetModel();
  emit refreshed();
}

void StatusGroupModel::Place(std::size_t row) {
  if (filter_ && !filter_->count(Cell(row, kMachine))) return;
  std::string value = Cell(row, groupColumn_);
  auto group = std::lower_bound(
      groups_.begin(), groups_.end(), value,
      [this](const Group& g, const std::string& v) { return Before(g.value, v, true); });
  if (group == groups_.end() || group->value != value) {
    // The group row is announced at its sorted position before the vector changes.
    const int at = static_cast<int>(group - groups_.begin());
    beginInsertRows({}, at, at);
    group = groups_.insert(group, {nextGroupId_++, std::move(value), {}});
    endInsertRows();
  }
  // After the results of the same key: a later row comes later, as in a stable sort.
  std::string key = Cell(row, sortColumn_);
  // upper_bound puts the row after results with an equal key, matching the stable sort in Rebuild.
  auto place = std::upper_bound(
      group->results.begin(), group->results.end(), key,
      [this](const std::string& k, const Result& result) { return Before(k, result.key, false); });
  const int at = static_cast<int>(place - group->results.begin());
  // The parent is the group's own index, whose internal id is kGroupRow, the same index that
  // index() makes for a top row.
  beginInsertRows(createIndex(static_cast<int>(group - groups_.begin()), 0, kGroupRow), at, at);
  group->results.insert(place, {std::move(key), row});
  endInsertRows();
}

const StatusGroupModel::Group* StatusGroupModel::GroupOf(const QModelIndex& result) const {
  // Looked up by id rather than by position, so a result index stays valid after a new group is
  // inserted ahead of its own.
  for (const Group& group : groups_)
    if (group.id == result.internalId()) return &group;
  return nullptr;
}

// Follows groups_ in shown order, so filtered-out machines are left out, and all five columns are
// written whichever are grouped or sorted.
GridText StatusGroupModel::ShownGrid() const {
  GridText grid;
  for (const char* title : kColumnTitles)
    grid.headers.emplace_back(title);
  for (const Group& group : groups_) {
    for (const Result& result : group.results) {
      std::vector<std::string> cells;
      for (int column = 0; column < kColumnCount; ++column)
        cells.push_back(Cell(result.row, column));
      grid.rows.push_back(std::move(cells));
    }
  }
  return grid;
}

std::optional<std::size_t> StatusGroupModel::TableRow(const QModelIndex& index) const {
  // A group row has no table row.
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
  // The result index carries its group's id, so parent() can find the group after groups shift.
  return createIndex(row, column, group.id);
}

QModelIndex StatusGroupModel::parent(const QModelIndex& child) const {
  if (!child.isValid() || child.internalId() == kGroupRow) return {};
  const Group* group = GroupOf(child);
  if (!group) return {};
  // The group's position is recovered from its address in groups_.
  return createIndex(static_cast<int>(group - groups_.data()), 0, kGroupRow);
}

int StatusGroupModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return groupCount();
  // Only column 0 of a group row has children.
  if (parent.internalId() != kGroupRow || parent.column() != 0) return 0;
  if (parent.row() >= groupCount()) return 0;
  return static_cast<int>(groups_[static_cast<std::size_t>(parent.row())].results.size());
}

int StatusGroupModel::columnCount(const QModelIndex&) const {
  return kColumnCount;
}

QVariant StatusGroupModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (index.internalId() == kGroupRow) {
    const Group& group = groups_[static_cast<std::size_t>(index.row())];
    if (index.column() != 0) return {};
    // A group valued "Done" with 3 results under the Status column reads "Status: Done (3)"; an
    // empty value shows "(none)".
    if (role == Qt::DisplayRole)
      return QStringLiteral("%1: %2 (%3)")
          .arg(ColumnTitle(groupColumn_),
               group.value.empty() ? QStringLiteral("(none)") : QString::fromStdString(group.value))
          .arg(group.results.size());
    if (role == Qt::ToolTipRole) {
      std::string whole = group.value;
      // A status cut to its field shows whole.
      if (groupColumn_ == kStatus && !group.results.empty()) {
        const std::optional<std::size_t> field = table_.FindField(kWholeStatusField);
        if (field) {
          const std::string stored = table_.TextAt(group.results.front().row, *field);
          if (!stored.empty()) whole = stored;
        }
      }
      return QString::fromStdString(whole);
    }
    if (role == Qt::FontRole) {
      QFont bold;
      bold.setBold(true);
      return bold;
    }
    return {};
  }
  // Result rows answer only text roles; fonts and icons stay at the view's defaults.
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
  const std::optional<std::size_t> row = TableRow(index);
  // The table can shrink before Follow runs, so a stale row is answered with nothing.
  if (!row || *row >= table_.RecordCount()) return {};
  // The status tooltip prefers the whole stored status and falls back to the cell when that is
  // empty or missing.
  if (role == Qt::ToolTipRole && index.column() == kStatus) {
    const std::optional<std::size_t> field = table_.FindField(kWholeStatusField);
    const std::string whole = field ? table_.TextAt(*row, *field) : std::string();
    if (!whole.empty()) return QString::fromStdString(whole);
  }
  return QString::fromStdString(Cell(*row, index.column()));
}

QVariant StatusGroupModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return ColumnTitle(section);
  return QAbstractItemModel::headerData(section, orientation, role);
}

}  // namespace lw::app::ui
