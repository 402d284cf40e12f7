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

/// The detailed results grouped by Status: one group row per status (sorted), under it the
/// results of that status sorted by machine, columns "Machine" and "Descriptions". Follows the
/// table in batches, as the table model does: rows appended at the end (a run's results) are
/// inserted in their places, any other change regroups everything. Can be narrowed to a set of
/// machines.
class StatusGroupModel : public QAbstractItemModel, private tables::TableObserver {
  Q_OBJECT

 public:
  StatusGroupModel(tables::Table& statusQueue, QObject* parent = nullptr);
  ~StatusGroupModel() override;

  /// Shows only the results of `machines`; nothing shows all.
  void SetMachineFilter(std::optional<std::set<std::string>> machines);
  bool filtered() const { return filter_.has_value(); }
  /// Follows the table's changes now.
  void Refresh();
  /// How often everything was regrouped.
  int rebuildCount() const { return rebuilds_; }
  /// The shown results in shown order: "Machine", "Status", "Descriptions".
  GridText ShownGrid() const;
  /// The table row of a result row; nothing for a group row.
  std::optional<std::size_t> TableRow(const QModelIndex& index) const;
  int groupCount() const { return static_cast<int>(groups_.size()); }

  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 signals:
  void refreshed();

 private:
  struct Result {
    std::string machine;
    std::size_t row = 0;  // table row
  };
  struct Group {
    quintptr id = 0;  // the internal id of its results' indexes: stays when groups shift
    std::string status;
    std::vector<Result> results;  // by machine, then table order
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

  tables::Table& table_;
  widgets::TableModel changes_;  // batches the table's notices
  std::optional<std::set<std::string>> filter_;
  std::vector<Group> groups_;
  quintptr nextGroupId_ = 1;
  std::atomic<std::size_t> placed_{0};  // table rows placed in groups so far
  std::atomic<bool> regroup_{true};     // a change other than appends came
  int rebuilds_ = 0;
};

}  // namespace lw::app::ui
