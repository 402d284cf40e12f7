#pragma once

#include <QAbstractItemModel>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/results/GridExport.h"
#include "tables/Table.h"
#include "widgets/TableModel.h"

namespace lw::app::ui {

/// The detailed results grouped by Status: one group row per status (sorted), under it the
/// results of that status sorted by machine, columns "Machine" and "Descriptions". Follows the
/// table in batches, as the table model does; can be narrowed to a set of machines.
class StatusGroupModel : public QAbstractItemModel {
  Q_OBJECT

 public:
  StatusGroupModel(tables::Table& statusQueue, QObject* parent = nullptr);

  /// Shows only the results of `machines`; nothing shows all.
  void SetMachineFilter(std::optional<std::set<std::string>> machines);
  bool filtered() const { return filter_.has_value(); }
  /// Re-reads the table now.
  void Refresh();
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
  struct Group {
    std::string status;
    std::vector<std::size_t> rows;  // table rows
  };
  void Rebuild();

  tables::Table& table_;
  widgets::TableModel changes_;  // batches the table's notices
  std::optional<std::set<std::string>> filter_;
  std::vector<Group> groups_;
};

}  // namespace lw::app::ui
