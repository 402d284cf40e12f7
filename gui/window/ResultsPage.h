#pragma once

#include <QTabWidget>
#include <QTimer>
#include <optional>
#include <set>
#include <string>

#include "app/results/ResultSummary.h"
#include "app/settings/SettingsRules.h"
#include "gui/widgets/TableModel.h"
#include "gui/window/results/DetailedResultsTab.h"
#include "gui/window/results/ResultListTab.h"
#include "gui/window/results/SummaryStrip.h"
#include "tables/Table.h"

namespace lw::app::ui {

/// The "&Results" page: the run summary strip above the tabs "Detailed Results" (always shown),
/// "Live Results" and "Multi Tasking Results" (shown by the settings and by each run).
class ResultsPage : public QWidget {
  Q_OBJECT

 public:
  ResultsPage(tables::Table& statusQueue, tables::Table& failedComputers,
              QWidget* parent = nullptr);

  void ShowTabs(ResultTabs tabs);
  bool liveResultsShown() const { return tabs_->isTabVisible(liveIndex_); }
  bool multiTaskingResultsShown() const { return tabs_->isTabVisible(multiTaskingIndex_); }
  void ShowDetailed() { tabs_->setCurrentWidget(detailed_); }

  QTabWidget* tabs() const { return tabs_; }
  DetailedResultsTab* detailed() const { return detailed_; }
  ResultListTab* live() const { return live_; }
  ResultListTab* multiTasking() const { return multiTasking_; }
  SummaryStrip* summary() const { return summary_; }
  int liveIndex() const { return liveIndex_; }
  int multiTaskingIndex() const { return multiTaskingIndex_; }

  /// The machines of the last run, as the summary counts them.
  RunOutcomes& outcomes() { return outcomes_; }
  /// Counts again soon (once per batch of the views, for any number of calls).
  void ScheduleSummary();
  /// Counts again now.
  void RefreshSummary();
  /// Shows every row again, as "All" in the summary does.
  void ShowAll();

 signals:
  /// The machines the summary's selection stands for, and how the summary names them; nothing:
  /// all.
  void machineFilterChanged(const std::optional<std::set<std::string>>& machines,
                            const QString& outcome);

 private:
  void ApplyFilter(const std::optional<std::string>& outcome);

  tables::Table& failedComputers_;
  widgets::TableModel failedChanges_;  // notices of the failed computers, in batches
  RunOutcomes outcomes_;
  SummaryStrip* summary_;
  QTabWidget* tabs_;
  DetailedResultsTab* detailed_;
  ResultListTab* live_;
  ResultListTab* multiTasking_;
  int detailedIndex_;
  int liveIndex_;
  int multiTaskingIndex_;
  QTimer summaryTimer_;
};

}  // namespace lw::app::ui
