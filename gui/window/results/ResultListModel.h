#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <QTimer>
#include <vector>

#include "app/results/GridExport.h"
#include "app/results/ListViewFile.h"

namespace lw::app::ui {

/// The lines of a result list (live, multi-tasking, fetched variables): the caption, then the
/// sub-items, one column each, and the image of the line (0 success, 1 failure). The lines are
/// the data; lines added during a run reach the views in batches (at most one insert every
/// kBatchMs), so a flood of lines costs one repaint.
class ResultListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  static constexpr int kBatchMs = 50;

  explicit ResultListModel(QStringList headers, QObject* parent = nullptr);

  /// Every line, also those the views have not been shown yet.
  const std::vector<ListItem>& items() const { return items_; }
  bool empty() const { return items_.empty(); }
  void Add(ListItem item);
  void SetItems(std::vector<ListItem> items);
  void Clear() { SetItems({}); }
  /// The headers and every line's texts, for exports.
  GridText Grid() const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation,
                      int role = Qt::DisplayRole) const override;

 signals:
  /// The number of lines changed (after a batch, a load or a clear).
  void countChanged(std::size_t lines);

 private:
  void Flush();

  QStringList headers_;
  // Made once: a style builds a new icon on every call, and a repaint asks for each line.
  QIcon success_;
  QIcon failure_;
  std::vector<ListItem> items_;
  int shown_ = 0;  // lines the views know
  QTimer batch_;
};

}  // namespace lw::app::ui
