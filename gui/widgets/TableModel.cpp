/*
 * Presents a tables::Table as a Qt grid model that reads cells straight from the table. The model
 * registers as the table's observer. Each change notice starts a single-shot timer, or is first
 * re-queued to the owner thread. When the timer fires, Refresh resets the model once for the whole
 * batch. Drags carry the process id, the model's address and the row numbers, so DraggedRows
 * accepts only rows dragged from the same model in this process.
 */
#include "gui/widgets/TableModel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QIODevice>
#include <QIcon>
#include <QMimeData>
#include <QStyle>
#include <set>

namespace lw::widgets {

// The constructing thread becomes the owner. Field indexes are looked up once, in column order, so
// data indexes them by column.
TableModel::TableModel(tables::Table& table, std::vector<TableColumn> columns, QObject* parent)
    : QAbstractTableModel(parent),
      table_(table),
      columns_(std::move(columns)),
      rows_(static_cast<int>(table.RecordCount())),
      owner_(std::this_thread::get_id()) {
  for (const TableColumn& column : columns_)
    fieldIndexes_.push_back(table_.FieldIndex(column.field));
  // The timer is started only while idle (see Changed). It fires 50 ms after the first change of a
  // burst however many follow, and is not pushed back by later ones.
  batch_.setSingleShot(true);
  batch_.setObjectName(QStringLiteral("tableModelBatch"));
  batch_.setInterval(kBatchMs);
  connect(&batch_, &QTimer::timeout, this, &TableModel::Refresh);
  table_.AddObserver(this);
}

TableModel::~TableModel() {
  table_.RemoveObserver(this);
}

void TableModel::Changed() {
  // A queued call to this object runs on the thread the object lives on. There the owner check
  // passes and the timer can be started.
  if (std::this_thread::get_id() != owner_) {
    QMetaObject::invokeMethod(
        this, [this] { Changed(); }, Qt::QueuedConnection);
    return;
  }
  if (!batch_.isActive()) batch_.start();
}

void TableModel::Refresh() {
  // Stopped so that an explicit refresh does not reset a second time when the pending batch fires.
  batch_.stop();
  beginResetModel();
  rows_ = static_cast<int>(table_.RecordCount());
  endResetModel();
  ++resets_;
  emit refreshed();
}

int TableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int TableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(columns_.size());
}

QVariant TableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const std::size_t row = TableRow(index.row());
  // The table may have shrunk since the last reset; the next one is on its way.
  if (row >= table_.RecordCount()) return {};
  const std::size_t column = static_cast<std::size_t>(index.column());
  const std::size_t field = fieldIndexes_[column];
  const tables::Value& value = table_.ValueAt(row, field);
  if (columns_[column].booleanPicture) {
    if (role != Qt::DecorationRole) return {};
    // Only a stored true counts as on; any other value, or a non-Boolean one, shows the cancel
    // picture.
    const bool on = std::holds_alternative<bool>(value) && std::get<bool>(value);
    return QApplication::style()->standardIcon(on ? QStyle::SP_DialogApplyButton
                                                  : QStyle::SP_DialogCancelButton);
  }
  if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
    return QString::fromStdString(table_.TextAt(row, field));
  if (role == Qt::EditRole) {  // what a sort proxy compares
    // Numbers go to sort proxies as integers, so 9 sorts before 10 rather than after it, as text
    // would put it.
    if (const auto* number = std::get_if<std::int64_t>(&value))
      return QVariant::fromValue<qlonglong>(*number);
    return QString::fromStdString(table_.TextAt(row, field));
  }
  return {};
}

QVariant TableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
      section < static_cast<int>(columns_.size()))
    return columns_[static_cast<std::size_t>(section)].header;
  return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
}

QStringList TableModel::mimeTypes() const {
  return {kTableRowsMimeType};
}

QMimeData* TableModel::mimeData(const QModelIndexList& indexes) const {
  // Several cells of one row give one entry, and the set sorts them. Cells in rows 4, 2 and 4 are
  // written as 2, 4.
  std::set<int> rows;
  for (const QModelIndex& index : indexes)
    rows.insert(index.row());
  QByteArray bytes;
  QDataStream out(&bytes, QIODevice::WriteOnly);
  out << QCoreApplication::applicationPid() << reinterpret_cast<quintptr>(this);
  for (int row : rows)
    out << row;
  auto* mime = new QMimeData;
  mime->setData(kTableRowsMimeType, bytes);
  return mime;
}

}  // namespace lw::widgets

namespace lw::widgets {

std::optional<std::vector<int>> DraggedRows(const QMimeData& mime, const TableModel& from) {
  if (!mime.hasFormat(kTableRowsMimeType)) return std::nullopt;
  QDataStream in(mime.data(kTableRowsMimeType));
  qint64 pid = 0;
  quintptr model = 0;
  in >> pid >> model;
  // Rows are only meaningful for the same model object in the same process; a drag from anywhere
  // else yields nothing.
  if (pid != QCoreApplication::applicationPid() || model != reinterpret_cast<quintptr>(&from))
    return std::nullopt;
  std::vector<int> rows;
  // Reading stops at the end of the data or at the first damaged value. The result can be an empty
  // list.
  while (!in.atEnd()) {
    int row = -1;
    in >> row;
    if (in.status() != QDataStream::Ok) break;
    rows.push_back(row);
  }
  return rows;
}

}  // namespace lw::widgets
