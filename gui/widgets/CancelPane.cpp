/*
 * A status frame that shows a caption until setShowButton(true) turns it into a blinking, raised
 * "Cancel" button; a left click inside it presses the button, disables it and emits buttonClicked.
 * MenuCancelPane replaces that click with a popup menu of two terminate actions and draws a
 * drop-down triangle.
 */
#include "gui/widgets/CancelPane.h"

#include <QMouseEvent>
#include <QPainter>

namespace lw::widgets {

CancelPane::CancelPane(const QString& caption, QWidget* parent)
    : QFrame(parent), caption_(caption) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  blink_.setInterval(500);
  blink_.setObjectName(QStringLiteral("cancelPaneBlink"));
  // Every 500 ms the red fill and the white text toggle; the timer runs only in button mode.
  connect(&blink_, &QTimer::timeout, this, [this] {
    blinkRed_ = !blinkRed_;
    update();
  });
}

void CancelPane::setCaption(const QString& caption) {
  caption_ = caption;
  if (!showButton_) update();
}

QString CancelPane::shownText() const {
  return showButton_ ? QStringLiteral("Cancel") : caption_;
}

void CancelPane::setShowButton(bool show) {
  if (show == showButton_) return;
  showButton_ = show;
  pressed_ = false;
  // Button mode starts on the red phase. Leaving it clears the press and re-enables a pane that a
  // click had disabled.
  blinkRed_ = show;
  setFrameStyle(QFrame::Panel | (show ? QFrame::Raised : QFrame::Sunken));
  // The arrow over the button, whatever cursor the program shows meanwhile.
  if (show) {
    setCursor(Qt::ArrowCursor);
    blink_.start();
  } else {
    unsetCursor();
    blink_.stop();
    setEnabled(true);
  }
  update();
}

QSize CancelPane::sizeHint() const {
  // The pane is sized for the caption plus 24 pixels, or for "Cancel" when the caption is empty;
  // for example, a 100-pixel caption gives a width of 124.
  return {
      fontMetrics().horizontalAdvance(caption_.isEmpty() ? QStringLiteral("Cancel") : caption_) +
          24,
      fontMetrics().height() + 6};
}

void CancelPane::Press() {
  pressed_ = true;
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  update();
}

void CancelPane::ButtonClick(const QPoint&) {
  Press();
  setEnabled(false);
  emit buttonClicked();
}

void CancelPane::mouseReleaseEvent(QMouseEvent* event) {
  // The release must fall inside the pane, so dragging off cancels the click; a disabled pane
  // ignores clicks until it is hidden or leaves button mode.
  if (showButton_ && isEnabled() && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint())) {
    ButtonClick(event->position().toPoint());
    return;
  }
  QFrame::mouseReleaseEvent(event);
}

void CancelPane::hideEvent(QHideEvent* event) {
  pressed_ = false;
  setFrameStyle(QFrame::Panel | (showButton_ ? QFrame::Raised : QFrame::Sunken));
  setEnabled(true);
  QFrame::hideEvent(event);
}

void CancelPane::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // The fill is painted before the frame so that the frame's bevel stays visible on top of it.
  if (showButton_ && blinkRed_ && isEnabled()) painter.fillRect(rect(), QColor(0xE0, 0x30, 0x30));
  painter.end();
  QFrame::paintEvent(event);
  QPainter text(this);
  if (showButton_) {
    text.setPen(blinkRed_ && isEnabled() ? Qt::white : palette().color(QPalette::WindowText));
    text.drawText(contentsRect(), Qt::AlignCenter, shownText());
  } else {
    text.setPen(palette().color(QPalette::WindowText));
    text.drawText(contentsRect().adjusted(3, 0, -3, 0), Qt::AlignLeft | Qt::AlignVCenter, caption_);
  }
}

MenuCancelPane::MenuCancelPane(const QString& caption, QWidget* parent)
    : CancelPane(caption, parent) {
  normal_ = menu_.addAction(QStringLiteral("Terminate - Normal"));
  normal_->setObjectName(QStringLiteral("mniTerminateNormal"));
  hard_ = menu_.addAction(QStringLiteral("Terminate - Hard"));
  hard_->setObjectName(QStringLiteral("mniTerminateHard"));
  connect(normal_, &QAction::triggered, this, [this] {
    setEnabled(false);
    emit terminateNormalClicked();
  });
  connect(hard_, &QAction::triggered, this, [this] {
    setEnabled(false);
    emit terminateHardClicked();
  });
}

void MenuCancelPane::ButtonClick(const QPoint&) {
  Press();
  // The menu opens just below the pane, 10 pixels from its right edge, under the drawn triangle.
  const QPoint under(width() - 10, height());
  menu_.popup(mapToGlobal(under));
}

void MenuCancelPane::paintEvent(QPaintEvent* event) {
  CancelPane::paintEvent(event);
  if (!showButton()) return;
  QPainter painter(this);
  painter.setPen(Qt::NoPen);
  painter.setBrush(Qt::black);
  const int x = width() - 10;
  const int y = height() / 2 - 2;
  const QPoint triangle[3] = {{x - 5, y}, {x + 5, y}, {x, y + 5}};
  painter.drawPolygon(triangle, 3);
}

}  // namespace lw::widgets
