#pragma once

#include <QAbstractTableModel>
#include <QMimeData>
#include <QTimer>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tables/Table.h"

namespace lw::widgets {

struct TableColumn {
  std::string field;
  QString header;
  /// A Boolean field drawn as a picture instead of its text.
  bool booleanPicture = false;
};

/// Adapts a table to a grid; the table stays the data. Changes to the table are gathered and the
/// model resets once per batch (at most one reset every kBatchMs), so a flood of rows costs one
/// repaint. Only the owner (user-interface) thread may change the table; a notice from any
/// other thread is handed to the owner thread instead of touching the model.
class TableModel : public QAbstractTableModel, private tables::TableObserver {
  Q_OBJECT

 public:
  static constexpr int kBatchMs = 50;

  TableModel(tables::Table& table, std::vector<TableColumn> columns, QObject* parent = nullptr);
  ~TableModel() override;

  tables::Table& table() const { return table_; }
  /// Re-reads the table now, for a change the owner thread just made and wants shown at once.
  void Refresh();
  /// The table row shown in `row` (the model does not reorder; a sort proxy may).
  std::size_t TableRow(int row) const { return static_cast<std::size_t>(row); }
  int resetCount() const { return resets_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;

 signals:
  /// After each reset, so panes that count rows follow.
  void refreshed();

 private:
  void Changed();
  void BeforeInsert(const tables::Table&, std::size_t) override {}
  void AfterInsert(const tables::Table&, std::size_t) override { Changed(); }
  void AfterDelete(const tables::Table&, std::size_t) override { Changed(); }
  void AfterEdit(const tables::Table&, std::size_t, std::size_t) override { Changed(); }
  void AfterReset(const tables::Table&) override { Changed(); }

  tables::Table& table_;
  std::vector<TableColumn> columns_;
  std::vector<std::size_t> fieldIndexes_;
  int rows_ = 0;  // the count the views know, until the next reset
  int resets_ = 0;
  QTimer batch_;
  std::thread::id owner_;
};

/// The mime type of dragged table rows: the dragged rows' positions in the source table.
inline constexpr const char* kTableRowsMimeType = "application/x-linkwright-table-rows";

/// The table rows a drag carries when it comes from `from` in this process; nothing otherwise.
std::optional<std::vector<int>> DraggedRows(const QMimeData& mime, const TableModel& from);

}  // namespace lw::widgets
