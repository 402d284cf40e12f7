/*
 * A table view that decides drops through a test the caller supplies and keeps a centred notice
 * label on its viewport. Every drag event goes through Accepted, and a drop that passes only emits
 * machinesDropped, leaving what to add to the receivers.
 */
#include "gui/window/QueueGrid.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QMimeData>

namespace lw::app::ui {

QueueGrid::QueueGrid(QWidget* parent) : QTableView(parent) {
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  setDragDropMode(QAbstractItemView::DropOnly);
  notice_ = new QLabel(QStringLiteral("Drag 'n Drop Machines from Machine Tree"), viewport());
  notice_->setObjectName(QStringLiteral("QueueNotice"));
  // The notice lets drags and clicks through to the grid under it.
  notice_->setAttribute(Qt::WA_TransparentForMouseEvents);
  notice_->adjustSize();
  PlaceNotice();
}

void QueueGrid::SetNoticeShown(bool shown) {
  notice_->setVisible(shown);
  PlaceNotice();
}

void QueueGrid::PlaceNotice() {
  // Sizing first measures the current text; for a 400×300 viewport and a 200×20 notice the label
  // lands at (100, 140).
  notice_->adjustSize();
  const QSize area = viewport()->size();
  notice_->move((area.width() - notice_->width()) / 2, (area.height() - notice_->height()) / 2);
}

void QueueGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  PlaceNotice();
}

bool QueueGrid::Accepted(const QDropEvent* event) const {
  // With no test set through SetDragSource, or with no MIME data, every drag is refused.
  return accepts_ && event->mimeData() && accepts_(*event->mimeData());
}

void QueueGrid::dragEnterEvent(QDragEnterEvent* event) {
  if (Accepted(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void QueueGrid::dragMoveEvent(QDragMoveEvent* event) {
  if (Accepted(event))
    event->acceptProposedAction();
  else
    event->ignore();
}

void QueueGrid::dropEvent(QDropEvent* event) {
  if (!Accepted(event)) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  // The wait cursor covers the slots connected to machinesDropped that run before emit returns.
  QApplication::setOverrideCursor(Qt::WaitCursor);
  emit machinesDropped();
  QApplication::restoreOverrideCursor();
}

}  // namespace lw::app::ui
