#include "app/ui/results/SummaryStrip.h"

#include <QFontMetrics>
#include <algorithm>

namespace lw::app::ui {
namespace {

QString Caption(const QFontMetrics& metrics, const OutcomeCount& count) {
  return QStringLiteral("%1: %2")
      .arg(metrics.elidedText(QString::fromStdString(count.outcome), Qt::ElideRight,
                              SummaryStrip::kMaxReasonWidth))
      .arg(count.machines);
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
  // The buttons are made again only when the outcomes change; most refreshes change counts.
  bool same = buttons_.size() == counts_.size();
  for (std::size_t i = 0; same && i < counts_.size(); ++i)
    same = buttons_[i]->property("outcome").toString().toStdString() == counts_[i].outcome;
  if (!same) {
    for (QPushButton* button : buttons_) {
      layout_->removeWidget(button);
      button->hide();
      button->deleteLater();
    }
    buttons_.clear();
    for (const OutcomeCount& count : counts_) {
      auto* button = new QPushButton(this);
      button->setCheckable(true);
      button->setFlat(true);
      button->setProperty("outcome", QString::fromStdString(count.outcome));
      // Green for the successes, red for each failure.
      button->setStyleSheet(count.failure ? QStringLiteral("color: #b01010; font-weight: bold;")
                                          : QStringLiteral("color: #107010; font-weight: bold;"));
      const std::string outcome = count.outcome;
      connect(button, &QPushButton::clicked, this, [this, outcome] { Select(outcome); });
      layout_->insertWidget(layout_->indexOf(all_), button);
      buttons_.push_back(button);
    }
  }
  QFont bold = font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  for (std::size_t i = 0; i < counts_.size(); ++i) {
    buttons_[i]->setText(Caption(metrics, counts_[i]));
    buttons_[i]->setToolTip(
        QStringLiteral("%1: %2\nShow only these machines; click again to show all")
            .arg(QString::fromStdString(counts_[i].outcome))
            .arg(counts_[i].machines));
    buttons_[i]->setChecked(selected_ == counts_[i].outcome);
  }
  all_->setChecked(!selected_);
  all_->setVisible(!counts_.empty());
  title_->setText(counts_.empty() ? QStringLiteral("Summary: no run yet")
                                  : QStringLiteral("Summary:"));
}

}  // namespace lw::app::ui
