/*
 * Assembles the results page: a summary strip over three result tabs, with counts of the last
 * run's outcomes kept in step with the failed-computers table. Changes to that table reach
 * failedChanges_, whose refreshed signal schedules one delayed recount; choosing an outcome in the
 * strip narrows the detailed tab and is passed on through machineFilterChanged.
 */
#include "gui/window/ResultsPage.h"

#include <QVBoxLayout>

#include "app/results/RunTables.h"

namespace lw::app::ui {

ResultsPage::ResultsPage(tables::Table& statusQueue, tables::Table& failedComputers,
                         QWidget* parent)
    : QWidget(parent),
      failedComputers_(failedComputers),
      failedChanges_(failedComputers,
                     {{std::string(kMachineNameField), QStringLiteral("Machine")}}) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  summary_ = new SummaryStrip(this);
  layout->addWidget(summary_);
  tabs_ = new QTabWidget(this);
  layout->addWidget(tabs_, 1);
  detailed_ = new DetailedResultsTab(
      statusQueue,
      [this]() -> widgets::PrintSections {
        // Before any run has outcomes the print gets no summary section.
        if (outcomes_.empty()) return {};
        return {{"Summary", OutcomeGrid(outcomes_.Counts(failedComputers_))}};
      },
      tabs_);
  live_ = new ResultListTab(ResultListTab::Kind::Live, tabs_);
  multiTasking_ = new ResultListTab(ResultListTab::Kind::MultiTasking, tabs_);
  detailedIndex_ = tabs_->addTab(detailed_, QStringLiteral("Detailed Results"));
  liveIndex_ = tabs_->addTab(live_, QStringLiteral("Live Results"));
  multiTaskingIndex_ = tabs_->addTab(multiTasking_, QStringLiteral("Multi Tasking Results"));

  summaryTimer_.setSingleShot(true);
  summaryTimer_.setObjectName(QStringLiteral("summaryRefresh"));
  // At most one count per batch of the views, however fast machines end.
  summaryTimer_.setInterval(widgets::TableModel::kBatchMs);
  connect(&summaryTimer_, &QTimer::timeout, this, &ResultsPage::RefreshSummary);
  connect(&failedChanges_, &widgets::TableModel::refreshed, this, &ResultsPage::ScheduleSummary);
  connect(summary_, &SummaryStrip::filterChanged, this, &ResultsPage::ApplyFilter);
  connect(detailed_, &DetailedResultsTab::showAllRequested, this, &ResultsPage::ShowAll);
}

void ResultsPage::ShowAll() {
  if (summary_->selected()) summary_->Select(std::nullopt);
}

void ResultsPage::ShowTabs(ResultTabs tabs) {
  tabs_->setTabVisible(detailedIndex_, true);
  tabs_->setTabVisible(liveIndex_, tabs.liveResults);
  tabs_->setTabVisible(multiTaskingIndex_, tabs.multiTaskingResults);
}

void ResultsPage::ScheduleSummary() {
  // A running timer is not restarted, so fifty refreshes within one kBatchMs interval still give a
  // single recount.
  if (!summaryTimer_.isActive()) summaryTimer_.start();
}

void ResultsPage::RefreshSummary() {
  // Stopping cancels a pending scheduled recount when this is called directly.
  summaryTimer_.stop();
  summary_->SetCounts(outcomes_.Counts(failedComputers_));
  // The machines behind the selection may have changed with the counts.
  if (summary_->selected()) ApplyFilter(summary_->selected());
}

void ResultsPage::ApplyFilter(const std::optional<std::string>& outcome) {
  // A null outcome leaves machines unset and the label empty, meaning all rows.
  std::optional<std::set<std::string>> machines;
  QString label;
  if (outcome) {
    machines = outcomes_.MachinesWith(*outcome, failedComputers_);
    // The label comes from the strip's count for that outcome; with no matching count it stays
    // empty.
    for (const OutcomeCount& count : summary_->counts())
      if (count.outcome == *outcome) label = QString::fromStdString(OutcomeLabel(count));
  }
  detailed_->SetMachineFilter(machines, label);
  emit machineFilterChanged(machines, label);
}

}  // namespace lw::app::ui
