#pragma once

#include <QAbstractItemModel>
#include <atomic>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/results/GridExport.h"
#include "gui/widgets/TableModel.h"
#include "tables/Table.h"

namespace lw::app::ui {

/// The detailed results grouped by one column (Status unless another is chosen): one group row
/// per value (in order), under it the results with that value, sorted by the sort column
/// (Machine unless a header was clicked), rows of equal keys in table order. Columns "Machine",
/// "Status", "Descriptions", "Change" and "Path". Follows the table in batches, as the table
/// model does: rows appended at the end (a run's results) are inserted in their places, any
/// other change regroups everything. Can be narrowed to a set of machines.
class StatusGroupModel : public QAbstractItemModel, private tables::TableObserver {
  Q_OBJECT

 public:
  enum Column { kMachine = 0, kStatus, kDescriptions, kChange, kPath, kColumnCount };

  StatusGroupModel(tables::Table& statusQueue, QObject* parent = nullptr);
  ~StatusGroupModel() override;

  /// Shows only the results of `machines`; nothing shows all.
  void SetMachineFilter(std::optional<std::set<std::string>> machines);
  bool filtered() const { return filter_.has_value(); }
  /// Groups by `column` (one of Column) and regroups.
  void SetGroupColumn(int column);
  int groupColumn() const { return groupColumn_; }
  int sortColumn() const { return sortColumn_; }
  Qt::SortOrder sortOrder() const { return sortOrder_; }
  /// Follows the table's changes now.
  void Refresh();
  /// How often everything was regrouped.
  int rebuildCount() const { return rebuilds_; }
  /// The shown results in shown order, every column.
  GridText ShownGrid() const;
  /// The table row of a result row; nothing for a group row.
  std::optional<std::size_t> TableRow(const QModelIndex& index) const;
  int groupCount() const { return static_cast<int>(groups_.size()); }
  static QString ColumnTitle(int column);

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  /// Sorts the results inside their groups (the groups follow the order when the column is the
  /// grouping one).
  void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

 signals:
  void refreshed();

 private:
  struct Result {
    std::string key;      // the sort column's text
    std::size_t row = 0;  // table row
  };
  struct Group {
    quintptr id = 0;  // the internal id of its results' indexes: stays when groups shift
    std::string value;
    std::vector<Result> results;  // by key, then table order
  };

  // Table notices (on the thread that changes the table, the owner thread).
  void AfterInsert(const tables::Table& table, std::size_t row) override;
  void AfterDelete(const tables::Table&, std::size_t) override { regroup_ = true; }
  void AfterEdit(const tables::Table&, std::size_t row, std::size_t) override;
  void AfterReset(const tables::Table&) override { regroup_ = true; }

  /// After a batch of notices: places the appended rows, or regroups.
  void Follow();
  void Rebuild();
  /// Puts table row `row` into its group.
  void Place(std::size_t row);
  const Group* GroupOf(const QModelIndex& result) const;
  std::string Cell(std::size_t row, int column) const;
  /// Whether `a` goes before `b` in the sort order (a group's values or a result's keys).
  bool Before(const std::string& a, const std::string& b, bool groups) const;

  tables::Table& table_;
  widgets::TableModel changes_;  // batches the table's notices
  std::optional<std::set<std::string>> filter_;
  std::vector<Group> groups_;
  int groupColumn_ = kStatus;
  int sortColumn_ = kMachine;
  Qt::SortOrder sortOrder_ = Qt::AscendingOrder;
  quintptr nextGroupId_ = 1;
  std::atomic<std::size_t> placed_{0};  // table rows placed in groups so far
  std::atomic<bool> regroup_{true};     // a change other than appends came
  int rebuilds_ = 0;
};

}  // namespace lw::app::ui
