#include "app/ui/results/SummaryStrip.h"

#include <algorithm>

namespace lw::app::ui {
namespace {

QString Caption(const OutcomeCount& count) {
  return QStringLiteral("%1: %2").arg(QString::fromStdString(count.outcome)).arg(count.machines);
}

}  // namespace

SummaryStrip::SummaryStrip(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("RunSummaryStrip"));
  layout_ = new QHBoxLayout(this);
  layout_->setContentsMargins(4, 2, 4, 2);
  layout_->setSpacing(4);
  title_ = new QLabel(QStringLiteral("Summary:"), this);
  all_ = new QPushButton(QStringLiteral("All"), this);
  all_->setCheckable(true);
  all_->setFlat(true);
  connect(all_, &QPushButton::clicked, this, [this] { Select(std::nullopt); });
  Rebuild();
}

void SummaryStrip::SetCounts(std::vector<OutcomeCount> counts) {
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
  for (QPushButton* button : buttons_)
    button->deleteLater();
  buttons_.clear();
  while (layout_->count() > 0)
    layout_->takeAt(0);
  layout_->addWidget(title_);
  for (const OutcomeCount& count : counts_) {
    auto* button = new QPushButton(Caption(count), this);
    button->setCheckable(true);
    button->setChecked(selected_ == count.outcome);
    button->setFlat(true);
    // Green for the successes, red for each failure.
    button->setStyleSheet(count.failure ? QStringLiteral("color: #b01010; font-weight: bold;")
                                        : QStringLiteral("color: #107010; font-weight: bold;"));
    button->setToolTip(count.failure ? QStringLiteral("Show only the machines of this outcome")
                                     : QStringLiteral("Show only the machines that succeeded"));
    const std::string outcome = count.outcome;
    connect(button, &QPushButton::clicked, this, [this, outcome] { Select(outcome); });
    layout_->addWidget(button);
    buttons_.push_back(button);
  }
  all_->setChecked(!selected_);
  all_->setVisible(!counts_.empty());
  layout_->addWidget(all_);
  layout_->addStretch();
  title_->setText(counts_.empty() ? QStringLiteral("Summary: no run yet")
                                  : QStringLiteral("Summary:"));
}

}  // namespace lw::app::ui
