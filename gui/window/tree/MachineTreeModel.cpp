/*
 * Adapts the discovery tree to a Qt item model whose indexes carry their node's ID, so every
 * lookup first checks through NodeOf that the node is still alive. The model registers itself as
 * the tree's observer, and each tree report becomes a Qt notification. A plain insert or remove
 * becomes a begin/end pair of rows. A tree reset, or any change made between BeginChange and
 * EndChange, becomes one model reset. A regroup only records which nodes arrive and which go, then
 * moves the persistent indexes once and emits one layout change. Row numbers are cached per node
 * and renumbered when found stale.
 */
#include "gui/window/tree/MachineTreeModel.h"

#include <QApplication>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <algorithm>
#include <array>

namespace lw::app::ui {
namespace {

using discovery::kNoNode;
using discovery::NodeId;

// Each icon is drawn at 16×16 on a transparent base, so only the drawn shape shows.
QPixmap Canvas() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

// A filled circle crossed by a horizontal line, with a narrower unfilled ellipse inside it.
QIcon ProviderIcon() {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x1f, 0x5f, 0xa8), 1.2));
  p.setBrush(QColor(0xbf, 0xdb, 0xf7));
  p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
  p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(QRectF(5, 1.5, 6, 13));
  return QIcon(pixmap);
}

// A folder outline whose raised tab runs from x 1.5 to 7.5 along the top.
QIcon DomainIcon() {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x8a, 0x6d, 0x1c), 1));
  p.setBrush(QColor(0xf2, 0xd2, 0x6b));
  QPainterPath folder;
  folder.moveTo(1.5, 3.5);
  folder.lineTo(6, 3.5);
  folder.lineTo(7.5, 5);
  folder.lineTo(14.5, 5);
  folder.lineTo(14.5, 13.5);
  folder.lineTo(1.5, 13.5);
  folder.closeSubpath();
  p.drawPath(folder);
  return QIcon(pixmap);
}

// A monitor with a stand and a base; the screen colour is the only difference between the normal
// and the red machine icons built in IconOf.
QIcon MachineIcon(const QColor& screen) {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setPen(QPen(QColor(0x40, 0x40, 0x40), 1));
  p.setBrush(screen);
  p.drawRect(1, 2, 13, 9);
  p.setBrush(QColor(0x70, 0x70, 0x70));
  p.drawRect(6, 11, 3, 2);
  p.drawRect(3, 13, 9, 1);
  return QIcon(pixmap);
}

// Four 5×5 squares in a 2×2 grid.
QIcon AppsIcon() {
  QPixmap pixmap = Canvas();
  QPainter p(&pixmap);
  p.setPen(QPen(QColor(0x3d, 0x6b, 0x2e), 1));
  for (const QPoint at : {QPoint(1, 1), QPoint(9, 1), QPoint(1, 9), QPoint(9, 9)}) {
    p.setBrush(QColor(0x9c, 0xd0, 0x7f));
    p.drawRect(QRect(at, QSize(5, 5)));
  }
  return QIcon(pixmap);
}

}  // namespace

MachineTreeModel::MachineTreeModel(discovery::MachineTree& tree, QObject* parent)
    : QAbstractItemModel(parent), tree_(tree) {
  // The tree now sends its change reports here; the destructor clears the observer so that the
  // tree never calls into a destroyed model.
  tree_.SetObserver(this);
}

MachineTreeModel::~MachineTreeModel() {
  tree_.SetObserver(nullptr);
}

QIcon MachineTreeModel::IconOf(int image) {
  // Built once, on the first call, and shared by every later call.
  static const std::array<QIcon, 5> icons = {ProviderIcon(), MachineIcon(QColor(0x9f, 0xd4, 0xf5)),
                                             DomainIcon(), MachineIcon(QColor(0xe0, 0x30, 0x30)),
                                             AppsIcon()};
  // The four kinds are used as positions in the array, so their values select the icons in the
  // order built above. Installed apps takes the fifth slot, and any other image, such as a detail
  // row, gets an empty icon.
  switch (image) {
    case discovery::kImageProvider:
    case discovery::kImageMachine:
    case discovery::kImageDomain:
    case discovery::kImageRedMachine:
      return icons[static_cast<std::size_t>(image)];
    case discovery::kImageInstalledApps:
      return icons[4];
    default:
      return {};
  }
}

// The reset begins before changing_ is set, so every report the tree sends during the change is
// ignored. EndChange must follow to end the reset.
void MachineTreeModel::BeginChange() {
  beginResetModel();
  changing_ = true;
}

void MachineTreeModel::EndChange() {
  changing_ = false;
  Reset();
}

// The row cache is cleared because its rows describe the tree's old shape. resets_ counts every
// reset, and changed is emitted only after the view has seen the new shape.
void MachineTreeModel::Reset() {
  rows_.clear();
  endResetModel();
  ++resets_;
  emit changed();
}

void MachineTreeModel::BeforeInsert(NodeId parent, std::size_t row) {
  if (changing_) return;
  // During a regroup only the place is noted: the new node's ID can be read from its sibling list
  // only after the insertion, in AfterInsert.
  if (regrouping_) {
    insertParent_ = parent;
    insertRow_ = row;
    return;
  }
  beginInsertRows(IndexOf(parent), static_cast<int>(row), static_cast<int>(row));
}

void MachineTreeModel::AfterInsert() {
  if (changing_) return;
  if (regrouping_) {
    arrived_.push_back(SiblingsOf(insertParent_)[insertRow_]);
    return;
  }
  endInsertRows();
}

// In a regroup, the whole branch below the removed node is walked depth first. Each ID is marked
// in gone_, which grows on demand, and is dropped from arrived_. For example, a node inserted and
// then removed in the same regroup is reported neither as arrived nor kept by a persistent index.
void MachineTreeModel::BeforeRemove(NodeId parent, std::size_t row) {
  if (changing_) return;
  if (regrouping_) {
    const NodeId branch = SiblingsOf(parent)[row];
    emit branchLeaving(branch);
    std::vector<NodeId> pending{branch};
    while (!pending.empty()) {
      const NodeId node = pending.back();
      pending.pop_back();
      if (node >= gone_.size()) gone_.resize(node + 1, false);
      gone_[node] = true;
      std::erase(arrived_, node);  // came and went in the same regroup
      pending.insert(pending.end(), tree_.Children(node).begin(), tree_.Children(node).end());
    }
    return;
  }
  // Stays set until endRemoveRows, so the selection the view loses meanwhile is known not to be
  // the user's.
  removing_ = true;
  beginRemoveRows(IndexOf(parent), static_cast<int>(row), static_cast<int>(row));
}

void MachineTreeModel::AfterRemove() {
  // Ends a removal only in the cases where BeforeRemove began one.
  if (changing_ || regrouping_) return;
  endRemoveRows();
  removing_ = false;
}

void MachineTreeModel::BeforeRegroup() {
  // A regroup inside a command's change or a tree reset is left alone, since those end in a full
  // reset anyway.
  if (changing_ || treeResetting_) return;
  emit layoutAboutToBeChanged();
  regrouping_ = true;
  arrived_.clear();
  gone_.clear();
}

void MachineTreeModel::AfterRegroup() {
  // Does nothing when BeforeRegroup was skipped, so no layoutChanged is sent without its matching
  // layoutAboutToBeChanged.
  if (!regrouping_) return;
  regrouping_ = false;
  // A node removed in the regroup has no index any more, even when its ID names a new node now.
  const QModelIndexList from = persistentIndexList();
  QModelIndexList to;
  to.reserve(from.size());
  // Each persistent index is moved to its node's new row. A node marked gone gets an invalid
  // index, even if its ID was reused by a node that arrived later.
  for (const QModelIndex& index : from) {
    const auto node = static_cast<NodeId>(index.internalId());
    const bool gone = node < gone_.size() && gone_[node];
    to.push_back(gone ? QModelIndex() : IndexOf(node, index.column()));
  }
  changePersistentIndexList(from, to);
  emit layoutChanged();
  std::vector<NodeId> arrived;
  // The list is swapped out and gone_ is cleared before the signal is emitted, so the next regroup
  // starts empty whatever the receivers do.
  arrived.swap(arrived_);
  gone_.clear();
  if (!arrived.empty()) emit branchesArrived(arrived);
}

void MachineTreeModel::BeforeReset() {
  if (changing_) return;
  // Also makes BeforeRegroup skip. AfterReset ends only a reset that began here, so a reset inside
  // BeginChange is left for EndChange.
  treeResetting_ = true;
  beginResetModel();
}

void MachineTreeModel::AfterReset() {
  if (!treeResetting_) return;
  treeResetting_ = false;
  Reset();
}

std::span<const NodeId> MachineTreeModel::SiblingsOf(NodeId parent) const {
  return parent == kNoNode ? tree_.Roots() : tree_.Children(parent);
}

// The cached row is trusted only if it is in range and the sibling at that row is this node. For
// example, with siblings [7,3,9], rows_[3] is 1. After 5 is inserted in front, the siblings are
// [5,7,3,9]. Row 1 now names 7, so all four are renumbered 0 to 3 and 3 gets row 2. A node not
// found among its siblings gives -1.
int MachineTreeModel::RowOf(NodeId node) const {
  const std::span<const NodeId> siblings = SiblingsOf(tree_.Node(node).parent);
  const auto cached = [&]() -> int {
    if (node >= rows_.size()) return -1;
    const int row = rows_[node];
    return row >= 0 && static_cast<std::size_t>(row) < siblings.size() &&
                   siblings[static_cast<std::size_t>(row)] == node
               ? row
               : -1;
  };
  if (const int row = cached(); row >= 0) return row;
  // Stale after an insertion or removal among these siblings: number them all again.
  NodeId top = 0;
  for (const NodeId sibling : siblings)
    top = std::max(top, sibling);
  // The cache grows to at least double its size, so a run of rising IDs resizes it only a few
  // times.
  if (top >= rows_.size()) rows_.resize(std::max<std::size_t>(top + 1, rows_.size() * 2), -1);
  for (std::size_t row = 0; row < siblings.size(); ++row)
    rows_[siblings[row]] = static_cast<int>(row);
  return cached();
}

NodeId MachineTreeModel::NodeOf(const QModelIndex& index) const {
  // Indexes of another model and indexes of removed nodes both give kNoNode.
  if (!index.isValid() || index.model() != this) return kNoNode;
  const auto node = static_cast<NodeId>(index.internalId());
  return tree_.IsAlive(node) ? node : kNoNode;
}

QModelIndex MachineTreeModel::IndexOf(NodeId node, int column) const {
  if (!tree_.IsAlive(node)) return {};
  const int row = RowOf(node);
  return row < 0 ? QModelIndex() : createIndex(row, column, static_cast<quintptr>(node));
}

QModelIndex MachineTreeModel::index(int row, int column, const QModelIndex& parent) const {
  // Only the Caption (0) and Value (1) columns exist. An invalid parent means the roots.
  if (row < 0 || column < 0 || column > 1) return {};
  NodeId parentNode = kNoNode;
  if (parent.isValid()) {
    parentNode = NodeOf(parent);
    if (parentNode == kNoNode) return {};
  }
  const std::span<const NodeId> siblings = SiblingsOf(parentNode);
  if (static_cast<std::size_t>(row) >= siblings.size()) return {};
  return createIndex(row, column, static_cast<quintptr>(siblings[static_cast<std::size_t>(row)]));
}

QModelIndex MachineTreeModel::parent(const QModelIndex& child) const {
  const NodeId node = NodeOf(child);
  if (node == kNoNode) return {};
  const NodeId parentNode = tree_.Node(node).parent;
  return parentNode == kNoNode ? QModelIndex() : IndexOf(parentNode);
}

int MachineTreeModel::rowCount(const QModelIndex& parent) const {
  if (!parent.isValid()) return static_cast<int>(tree_.Roots().size());
  // Only Caption cells have children, so the Value column never shows an expander.
  if (parent.column() != 0) return 0;
  const NodeId node = NodeOf(parent);
  return node == kNoNode ? 0 : static_cast<int>(tree_.Children(node).size());
}

int MachineTreeModel::columnCount(const QModelIndex&) const {
  return 2;
}

namespace {

/// A long text in lines of about 80 characters, broken at blanks: a tooltip does not wrap.
QString WrappedLines(const QString& text) {
  constexpr qsizetype kWidth = 80;
  QString wrapped;
  qsizetype lineStart = 0;
  for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    // A word starts a new line when the current line is not empty and adding a blank and the word
    // would pass 80. For example, a 78-character line and a 3-letter word give 82, so a line break
    // is added. A word longer than 80 still stays whole on its own line, and runs of blanks
    // collapse to one.
    if (wrapped.size() > lineStart && wrapped.size() - lineStart + 1 + word.size() > kWidth) {
      wrapped += QLatin1Char('\n');
      lineStart = wrapped.size();
    } else if (wrapped.size() > lineStart) {
      wrapped += QLatin1Char(' ');
    }
    wrapped += word;
  }
  return wrapped;
}

}  // namespace

QVariant MachineTreeModel::data(const QModelIndex& index, int role) const {
  const NodeId id = NodeOf(index);
  if (id == kNoNode) return {};
  const discovery::TreeNode& node = tree_.Node(id);
  switch (role) {
    case Qt::DisplayRole:
      // Column 0 shows the caption and column 1 the value; both roles follow this rule.
      return QString::fromStdString(index.column() == 0 ? node.caption : node.value);
    case Qt::ToolTipRole: {
      std::string tip = index.column() == 0 ? node.caption : node.value;
      // A red machine says why it is red, wherever the mouse is on its row.
      if (node.image == discovery::kImageRedMachine && redReason_) {
        if (const std::string reason = redReason_(node.recordId); !reason.empty())
          return QString::fromStdString(node.caption) + QLatin1Char('\n') +
                 WrappedLines(QStringLiteral("Red: ") + QString::fromStdString(reason));
      }
      return QString::fromStdString(tip);
    }
    case Qt::DecorationRole:
      return index.column() == 0 ? QVariant(IconOf(node.image)) : QVariant();
    case Qt::ForegroundRole:
      // Red text colours both columns of a red machine's row, while the icon appears only in the
      // Caption column.
      return node.image == discovery::kImageRedMachine ? QVariant(QColor(Qt::red)) : QVariant();
    default:
      return {};
  }
}

QVariant MachineTreeModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
  return section == 0 ? QStringLiteral("Caption") : QStringLiteral("Value");
}

Qt::ItemFlags MachineTreeModel::flags(const QModelIndex& index) const {
  const NodeId node = NodeOf(index);
  if (node == kNoNode) return Qt::NoItemFlags;
  const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
  // Said of detail rows so that Expand All does not mark each one expanded: every expanded row
  // is a persistent index, and each row inserted above one costs a look at all of them.
  return tree_.Node(node).image == discovery::kImageDetail ? flags | Qt::ItemNeverHasChildren
                                                           : flags;
}

QStringList MachineTreeModel::mimeTypes() const {
  return {QString::fromLatin1(kMachineTreeMimeType)};
}

// Joins the process ID and this model's address, so a drop can tell both that the drag came from
// this process and that it came from this particular model.
QByteArray MachineTreeModel::DragToken() const {
  return QByteArray::number(QApplication::applicationPid()) + ':' +
         QByteArray::number(reinterpret_cast<quintptr>(this));
}

// The dragged indexes are ignored: the payload is only the token, and the receiver reads the
// view's selection instead. The caller takes ownership of the new object.
QMimeData* MachineTreeModel::mimeData(const QModelIndexList&) const {
  auto* mime = new QMimeData;
  mime->setData(QString::fromLatin1(kMachineTreeMimeType), DragToken());
  return mime;
}

}  // namespace lw::app::ui
