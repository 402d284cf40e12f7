/*
 * Draws a yellow notice line with a label and a flat Show all button, whose click is passed on as
 * showAllClicked. The bar starts hidden and appears only through Show with a non-empty outcome.
 */
#include "gui/window/results/FilterBar.h"

#include <QHBoxLayout>

namespace lw::app::ui {

FilterBar::FilterBar(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("OutcomeFilterBar"));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc8));  // a notice's yellow
  colours.setColor(QPalette::WindowText, Qt::black);
  setPalette(colours);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 1, 4, 1);
  label_ = new QLabel(this);
  // Plain text, so an outcome name is shown as it is and never read as markup.
  label_->setTextFormat(Qt::PlainText);
  showAll_ = new QPushButton(QStringLiteral("Show all"), this);
  showAll_->setFlat(true);
  showAll_->setCursor(Qt::PointingHandCursor);
  layout->addWidget(label_, 1);
  layout->addWidget(showAll_);
  connect(showAll_, &QPushButton::clicked, this, &FilterBar::showAllClicked);
  hide();
}

void FilterBar::Show(const QString& outcome, int shown, int total, const QString& note) {
  if (outcome.isEmpty()) {
    Hide();
    return;
  }
  // For outcome Failed, 3 shown of 10 and note X, the text reads: Showing only: Failed (3 of 10
  // rows); X —
  label_->setText(QStringLiteral("Showing only: %1 (%2 of %3 rows)%4 \u2014")
                      .arg(outcome)
                      .arg(shown)
                      .arg(total)
                      .arg(note.isEmpty() ? QString() : QStringLiteral("; ") + note));
  // The tooltip repeats the text for when the label is too narrow to show it whole.
  label_->setToolTip(label_->text());
  show();
}

void FilterBar::Hide() {
  // Clearing the label makes text() return empty while the bar is hidden.
  label_->clear();
  hide();
}

}  // namespace lw::app::ui
