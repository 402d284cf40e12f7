/*
 * Builds the main window's two status strips from plain Qt widgets. The right strip holds a cancel
 * pane and two sunken label panes, whose text comes from SetQueued and SetResults. The bottom
 * strip holds a 0–100 progress bar next to a message pane that takes the spare width. Each
 * constructor sets the initial text or value itself, so no pane is blank before its first update.
 */
#include "gui/window/StatusBars.h"

#include <QHBoxLayout>

#include "app/queue/MachineQueueRules.h"

namespace lw::app::ui {
namespace {

// Gives every text pane the same look: a sunken panel at least 90 pixels wide with 3 pixels of
// side margin, owned by `parent`.
QLabel* Pane(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  label->setMinimumWidth(90);
  label->setContentsMargins(3, 0, 3, 0);
  return label;
}

}  // namespace

RightStatusBar::RightStatusBar(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 2, 0, 0);
  layout->setSpacing(2);
  cancel_ = new widgets::MenuCancelPane({}, this);
  cancel_->setObjectName(QStringLiteral("ProcessingCancelStatusPane"));
  cancel_->setMinimumWidth(90);
  queued_ = Pane({}, this);
  queued_->setObjectName(QStringLiteral("QueuedStatusPanel"));
  results_ = Pane({}, this);
  results_->setObjectName(QStringLiteral("ResultsStatusPanel"));
  layout->addWidget(cancel_);
  layout->addWidget(queued_);
  layout->addWidget(results_);
  layout->addStretch();
  SetQueued(0);
  SetResults(0);
}

void RightStatusBar::SetQueued(std::size_t rows) {
  // The queued wording comes from QueuedCountText, unlike the results text, which is formatted
  // here.
  queued_->setText(QString::fromStdString(QueuedCountText(rows)));
}

void RightStatusBar::SetResults(std::size_t rows) {
  results_->setText(QStringLiteral("Results: %1").arg(rows));
}

BottomStatusBar::BottomStatusBar(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(2, 2, 2, 2);
  layout->setSpacing(2);
  progress_ = new QProgressBar(this);
  progress_->setFixedWidth(170);
  progress_->setRange(0, 100);
  message_ = new widgets::MessagePane(this);
  layout->addWidget(progress_);
  // Stretch factor 1 gives the message pane all the width the fixed 170-pixel progress bar leaves
  // free.
  layout->addWidget(message_, 1);
  ResetProgress(false);
}

void BottomStatusBar::ResetProgress(bool percentShown) {
  progress_->setValue(0);
  progress_->setTextVisible(percentShown);
}

}  // namespace lw::app::ui
