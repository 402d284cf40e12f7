/*
 * Holds result lines in a vector and shows them to Qt views as a flat table, revealing appended
 * lines in timed batches. Add appends to items_ and starts the single-shot timer; when it fires,
 * Flush announces every line added since the last batch in one insert and raises shown_ to the
 * vector size. SetItems and Clear replace everything through a model reset. Grid copies every
 * line, shown or not, into rows aligned to the headers.
 */
#include "gui/window/results/ResultListModel.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>

namespace lw::app::ui {

ResultListModel::ResultListModel(QStringList headers, QObject* parent)
    : QAbstractTableModel(parent),
      headers_(std::move(headers)),
      success_(QApplication::style()->standardIcon(QStyle::SP_DialogApplyButton)),
      failure_(QApplication::style()->standardIcon(QStyle::SP_MessageBoxCritical)) {
  batch_.setSingleShot(true);
  batch_.setObjectName(QStringLiteral("resultListBatch"));
  batch_.setInterval(kBatchMs);
  connect(&batch_, &QTimer::timeout, this, &ResultListModel::Flush);
}

void ResultListModel::Add(ListItem item) {
  items_.push_back(std::move(item));
  // The timer starts only when idle, so the first Add of a burst sets the deadline and later Adds
  // do not push it back; a steady stream still flushes every kBatchMs.
  if (!batch_.isActive()) batch_.start();
}

void ResultListModel::Flush() {
  batch_.stop();
  const int count = static_cast<int>(items_.size());
  // No line came since the last flush, so no empty insert is announced.
  if (count == shown_) return;
  // With shown_ at 3 and 7 items, rows 3 to 6 are announced together.
  beginInsertRows({}, shown_, count - 1);
  shown_ = count;
  endInsertRows();
  emit countChanged(items_.size());
}

void ResultListModel::SetItems(std::vector<ListItem> items) {
  // Dropping the pending batch is harmless: shown_ becomes the full size below, and the reset
  // shows every line.
  batch_.stop();
  beginResetModel();
  items_ = std::move(items);
  shown_ = static_cast<int>(items_.size());
  endResetModel();
  emit countChanged(items_.size());
}

GridText ResultListModel::Grid() const {
  GridText grid;
  for (const QString& header : headers_)
    grid.headers.push_back(header.toStdString());
  for (const ListItem& item : items_) {
    std::vector<std::string> row{item.caption};
    row.insert(row.end(), item.subItems.begin(), item.subItems.end());
    // Pads short rows with empty cells and cuts extra sub-items, so a caption with 2 sub-items
    // under 5 headers gets 2 empty cells.
    row.resize(grid.headers.size());
    grid.rows.push_back(std::move(row));
  }
  return grid;
}

int ResultListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : shown_;
}

int ResultListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant ResultListModel::data(const QModelIndex& index, int role) const {
  // Checked against items_, not shown_, so the bound holds even for lines the views do not know
  // yet.
  if (!index.isValid() || static_cast<std::size_t>(index.row()) >= items_.size()) return {};
  const ListItem& item = items_[static_cast<std::size_t>(index.row())];
  const auto column = static_cast<std::size_t>(index.column());
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole) {
    const std::string& text = column == 0                         ? item.caption
                              : column - 1 < item.subItems.size() ? item.subItems[column - 1]
                                                                  : std::string();
    return QString::fromStdString(text);
  }
  // Image 0 gets the success icon; any other value gets the failure icon.
  if (role == Qt::DecorationRole && column == 0) return item.imageIndex == 0 ? success_ : failure_;
  return {};
}

QVariant ResultListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < headers_.size())
    return headers_[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace lw::app::ui
