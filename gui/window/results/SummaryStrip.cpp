#include "gui/window/results/SummaryStrip.h"

#include <QFontMetrics>
#include <algorithm>

namespace lw::app::ui {
namespace {

QString Caption(const QFontMetrics& metrics, const OutcomeCount& count) {
  const QString whole = QString::fromStdString(OutcomeCaption(count));
  const QString label = QString::fromStdString(OutcomeLabel(count));
  if (!whole.startsWith(label) || metrics.horizontalAdvance(label) <= SummaryStrip::kMaxReasonWidth)
    return whole;
  // Only a long reason is shortened; its count stays.
  return metrics.elidedText(label, Qt::ElideRight, SummaryStrip::kMaxReasonWidth) +
         whole.mid(label.size());
}

}  // namespace

SummaryStrip::SummaryStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RunSummaryStrip"));
  layout_ = new widgets::FlowLayout(this);
  layout_->setContentsMargins(4, 2, 4, 2);
  title_ = new QLabel(QStringLiteral("Summary:"), this);
  all_ = new QPushButton(QStringLiteral("All"), this);
  all_->setCheckable(true);
  all_->setFlat(true);
  connect(all_, &QPushButton::clicked, this, [this] { Select(std::nullopt); });
  layout_->addWidget(title_);
  layout_->addWidget(all_);
  Rebuild();
}

void SummaryStrip::SetCounts(std::vector<OutcomeCount> counts) {
  if (counts == counts_) return;
  counts_ = std::move(counts);
  // A selected outcome that no machine has any more shows everything again.
  const bool keep = selected_ && std::any_of(counts_.begin(), counts_.end(), [this](const auto& c) {
                      return c.outcome == *selected_;
                    });
  if (selected_ && !keep) {
    selected_.reset();
    emit filterChanged(selected_);
  }
  Rebuild();
}

void SummaryStrip::Select(std::optional<std::string> outcome) {
  if (outcome == selected_) outcome.reset();  // a second click shows everything again
  selected_ = std::move(outcome);
  Rebuild();
  emit filterChanged(selected_);
}

void SummaryStrip::Rebuild() {
  // The buttons are kept and relabelled: counts change on every refresh during a run, and their
  // order with them, so making buttons anew each time would cost the window a relayout.
  while (buttons_.size() > counts_.size()) {
    QPushButton* button = buttons_.back();
    buttons_.pop_back();
    layout_->removeWidget(button);
    button->hide();
    button->deleteLater();
  }
  QFont bold = font();
  bold.setBold(true);
  while (buttons_.size() < counts_.size()) {
    auto* button = new QPushButton(this);
    button->setCheckable(true);
    button->setFlat(true);
    button->setFont(bold);
    connect(button, &QPushButton::clicked, this,
            [this, button] { Select(button->property("outcome").toString().toStdString()); });
    layout_->insertWidget(layout_->indexOf(all_), button);
    buttons_.push_back(button);
  }
  const QFontMetrics metrics(bold);
  for (std::size_t i = 0; i < counts_.size(); ++i) {
    QPushButton& button = *buttons_[i];
    const OutcomeCount& count = counts_[i];
    button.setProperty("outcome", QString::fromStdString(count.outcome));
    button.setText(Caption(metrics, count));
    button.setToolTip(QStringLiteral("%1: %2\nShow only these machines; click again to show all")
                          .arg(QString::fromStdString(OutcomeLabel(count)))
                          .arg(count.machines));
    // Green for the successes, red for each failure, blue for what the links went through.
    const QColor color = count.change    ? QColor(0x10, 0x40, 0xa0)
                         : count.failure ? QColor(0xb0, 0x10, 0x10)
                                         : QColor(0x10, 0x70, 0x10);
    if (button.palette().color(QPalette::ButtonText) != color) {
      QPalette palette = button.palette();
      palette.setColor(QPalette::ButtonText, color);
      button.setPalette(palette);
    }
    button.setChecked(selected_ == count.outcome);
  }
  all_->setChecked(!selected_);
  all_->setVisible(!counts_.empty());
  title_->setText(counts_.empty() ? QStringLiteral("Summary: no run yet")
                                  : QStringLiteral("Summary:"));
}

}  // namespace lw::app::ui
