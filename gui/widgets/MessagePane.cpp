/*
 * Draws a sunken status pane whose shown text (the hint or the text) SplitRedMarkup splits into a
 * before, a red and an after part. When enabled, the three parts go on one baseline one after
 * another, with x moved on by each part's width. When disabled, the joined text is drawn twice,
 * one pixel apart, in the light and the disabled colour.
 */
#include "gui/widgets/MessagePane.h"

#include <QPainter>

#include "gui/widgets/RedMarkup.h"

namespace lw::widgets {

MessagePane::MessagePane(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
}

void MessagePane::setText(const QString& text) {
  // Equal text returns early and asks for no repaint.
  if (text == text_) return;
  text_ = text;
  update();
}

void MessagePane::setHint(const QString& hint) {
  if (hint == hint_) return;
  hint_ = hint;
  update();
}

QString MessagePane::plainText() const {
  // This reads text_ even while a hint is showing.
  const RedMarkup parts = SplitRedMarkup(text_.toStdString());
  return QString::fromStdString(parts.before + parts.red + parts.after);
}

QSize MessagePane::sizeHint() const {
  // One text line plus 6 pixels high; the minimum keeps that height but lets the width drop to 20.
  return {200, fontMetrics().height() + 6};
}

QSize MessagePane::minimumSizeHint() const {
  return {20, fontMetrics().height() + 6};
}

void MessagePane::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter painter(this);
  const QRect inner = contentsRect();
  const QFontMetrics metrics = fontMetrics();
  // Centred as the text "Pp" would be.
  const int top = inner.top() + (inner.height() - metrics.height()) / 2 + metrics.ascent();
  // The text starts 3 pixels inside the contents rect.
  int x = inner.left() + 3;
  const RedMarkup parts = SplitRedMarkup(shownText().toStdString());
  if (!isEnabled()) {
    const QString all = QString::fromStdString(parts.before + parts.red + parts.after);
    painter.setPen(palette().color(QPalette::Light));
    // The light copy one pixel down and right is drawn first, so the disabled-colour copy drawn
    // over it leaves a lit edge.
    painter.drawText(x + 1, top + 1, all);
    painter.setPen(palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.drawText(x, top, all);
    return;
  }
  const QColor normal = palette().color(QPalette::WindowText);
  const auto draw = [&](const std::string& part, const QColor& color) {
    const QString chunk = QString::fromStdString(part);
    painter.setPen(color);
    painter.drawText(x, top, chunk);
    // Each part starts where the previous one ended, so an empty part takes no width.
    x += metrics.horizontalAdvance(chunk);
  };
  draw(parts.before, normal);
  draw(parts.red, Qt::red);
  draw(parts.after, normal);
}

}  // namespace lw::widgets
