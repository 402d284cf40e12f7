/*
 * A plain header widget: a bold title label stacked over a word-wrapped description label, both
 * kept as members so SetTexts can replace the texts and title() and description() can read them
 * back.
 */
#include "gui/window/PageHeader.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lw::app::ui {

PageHeader::PageHeader(const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent) {
  // The Window role takes the Base colour, and auto-fill makes the widget actually paint that
  // background behind both labels.
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Base));
  setPalette(colours);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(2);
  heading_ = new QLabel(title, this);
  QFont bold = heading_->font();
  bold.setBold(true);
  heading_->setFont(bold);
  text_ = new QLabel(description, this);
  text_->setWordWrap(true);
  layout->addWidget(heading_);
  layout->addWidget(text_);
}

void PageHeader::SetTexts(const QString& title, const QString& description) {
  heading_->setText(title);
  text_->setText(description);
}

QString PageHeader::title() const {
  return heading_->text();
}

QString PageHeader::description() const {
  return text_->text();
}

}  // namespace lw::app::ui
