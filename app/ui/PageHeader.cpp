#include "app/ui/PageHeader.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lw::app::ui {

PageHeader::PageHeader(const QString& title, const QString& description, QWidget* parent)
    : QWidget(parent) {
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, colours.color(QPalette::Base));
  setPalette(colours);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(8, 6, 8, 6);
  layout->setSpacing(2);
  auto* heading = new QLabel(title, this);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  auto* text = new QLabel(description, this);
  text->setWordWrap(true);
  layout->addWidget(heading);
  layout->addWidget(text);
}

}  // namespace lw::app::ui
