/*
 * Lays items out in a wrapping flow. The items stay in insertion order in one list, and a single
 * routine, Arrange, walks that list either to measure the height a width needs (heightForWidth) or
 * to place the items (setGeometry). The layout owns its QLayoutItems and deletes them when it is
 * destroyed. insertWidget first makes the widget a child of the layout's widget.
 */
#include "gui/widgets/FlowLayout.h"

#include <QWidget>
#include <algorithm>

namespace lw::widgets {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent) {
  setSpacing(spacing);
}

FlowLayout::~FlowLayout() {
  // takeAt(0) returns null once the list is empty, which ends the loop.
  while (QLayoutItem* item = takeAt(0))
    delete item;
}

void FlowLayout::insertWidget(int index, QWidget* widget) {
  addChildWidget(widget);
  auto* item = new QWidgetItem(widget);
  // count() is read before the insert, so index == count() appends; with 3 items, an index of 7 or
  // -1 becomes 3.
  if (index < 0 || index > count()) index = count();
  items_.insert(index, item);
  invalidate();
}

void FlowLayout::addItem(QLayoutItem* item) {
  items_.append(item);
}

QLayoutItem* FlowLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index) {
  return index >= 0 && index < count() ? items_.takeAt(index) : nullptr;
}

int FlowLayout::heightForWidth(int width) const {
  // With apply false the items are only measured. The zero-height rect only gives the width, and
  // the result includes both vertical margins.
  return Arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const {
  // As narrow as the widest item: everything else wraps.
  QSize size;
  for (const QLayoutItem* item : items_)
    size = size.expandedTo(item->minimumSize());
  const QMargins margins = contentsMargins();
  return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize FlowLayout::sizeHint() const {
  // One line when there is room for it.
  int width = 0;
  int height = 0;
  for (const QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;
    // Spacing goes before every visible item but the first; hints of 50 and 30 with spacing 4 give
    // 84.
    width += item->sizeHint().width() + (width > 0 ? spacing() : 0);
    height = std::max(height, item->sizeHint().height());
  }
  const QMargins margins = contentsMargins();
  return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  Arrange(rect, true);
}

int FlowLayout::Arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  int x = area.x();
  int y = area.y();
  int lineHeight = 0;
  for (QLayoutItem* item : items_) {
    if (item->isEmpty()) continue;  // hidden widgets take no room
    // An item wider than the area is cut to the area's width, so it fills a line of its own
    // instead of running past the edge.
    const QSize size = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
    // A line wraps only when something already sits on it (x past the left edge), so the first
    // item of a line never moves down. area.right() + 1 is the first x outside the area.
    if (x > area.x() && x + size.width() > area.right() + 1) {
      x = area.x();
      y += lineHeight + spacing();
      lineHeight = 0;
    }
    if (apply) item->setGeometry(QRect(QPoint(x, y), size));
    x += size.width() + spacing();
    lineHeight = std::max(lineHeight, size.height());
  }
  // This is the height measured from the rect's top. With a top margin of 5 and a bottom margin of
  // 5, two lines of height 20 and spacing 4: y = 5 + 20 + 4 = 29, and 29 + 20 - 0 + 5 = 54.
  return y + lineHeight - rect.y() + contentsMargins().bottom();
}

}  // namespace lw::widgets
