/*
 * Carries a run's reports from the controller into the main window. Result lines go to the live or
 * multi-tasking list. Status rows, failed rows, link changes, worker starts and reaps go to the
 * ledger, and variable rows go to the fetch window. Status text, progress and processing label are
 * only stored and are shown when the single-shot batch timer fires, so a burst of reports costs
 * one repaint. RunStarted and RunEnded flush them at once and reset lists, tabs, summary and
 * command states. The ledger's outcomes supply the change columns of result lines and the
 * unfinished rows after a cancel.
 */
#include "gui/window/run/WindowRunView.h"

#include "app/results/RunTables.h"
#include "app/run/RunTexts.h"
#include "gui/window/MainWindow.h"
#include "gui/window/QueuePage.h"
#include "gui/window/ResultsPage.h"
#include "gui/window/StatusBars.h"
#include "gui/window/fetch/FetchVariablesWindow.h"
#include "gui/window/results/FailedComputersArea.h"

namespace lw::app::ui {
namespace {

QString Text(std::string_view text) {
  // The view carries no terminator, so its size is passed explicitly.
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

WindowRunView::WindowRunView(MainWindow& window) : window_(window) {
  batch_.setSingleShot(true);
  batch_.setObjectName(QStringLiteral("runViewBatch"));
  batch_.setInterval(widgets::TableModel::kBatchMs);
  QObject::connect(&batch_, &QTimer::timeout, [this] { ShowPending(); });
}

void WindowRunView::Schedule() {
  // Starting only when idle keeps the first report's deadline: later reports do not push it back,
  // so a steady stream still shows once per interval.
  if (!batch_.isActive()) batch_.start();
}

void WindowRunView::ShowPending() {
  // Stopping first means a direct call from RunStarted or RunEnded leaves no timeout pending.
  batch_.stop();
  if (pane_) window_.bottomStatus()->message()->setText(Text(*pane_));
  if (progress_) window_.bottomStatus()->progress()->setValue(*progress_);
  if (label_) window_.resultsPage()->multiTasking()->processingLabel()->setText(Text(*label_));
  // Resetting after showing makes an empty optional mean nothing new; a label reported as empty
  // text still holds a value and so clears the label.
  pane_.reset();
  progress_.reset();
  label_.reset();
}

void WindowRunView::RunStarted(const RunStart& start) {
  const std::string_view keyword = start.keyword;
  liveResults_ = start.liveResults;
  // Values reported before the start are shown now, not mixed into the new run's first batch.
  ShowPending();
  window_.bottomStatus()->ResetProgress(true);
  window_.queuePage()->failedArea()->SetRunActive(true);
  ResultsPage& results = *window_.resultsPage();
  lastLabel_.clear();
  // The ledger restarts from the queue as it is now; LineTexts, WorkerReaped and RunEnded read it
  // later.
  ledger_.Start(window_.queue(), keyword, start.dryRun);
  results.outcomes().Clear();
  // The summary's outcome filter is dropped, so the new run's results show unfiltered.
  results.summary()->Select(std::nullopt);
  results.RefreshSummary();
  if (keyword == kFetchVariablesKeyword) window_.fetchWindow()->StartFetch();
  const RunTexts texts = RunTextsFor(keyword);
  QTabWidget& tabs = *results.tabs();
  if (liveResults_) {
    results.live()->model()->Clear();
    results.live()->SetHeader(texts.liveHeader, texts.liveSubHeader);
  } else {
    results.multiTasking()->model()->Clear();
    results.multiTasking()->SetHeader(texts.multiTaskingHeader, texts.multiTaskingSubHeader);
  }
  tabs.setTabVisible(results.liveIndex(), liveResults_);
  tabs.setTabVisible(results.multiTaskingIndex(), !liveResults_);
  window_.rightPages()->setCurrentWidget(&results);
  // The live tab is brought forward only for one worker with live results; otherwise the
  // multi-tasking list is cleared and shown.
  if (start.maxWorkers == 1 && liveResults_) {
    tabs.setCurrentIndex(results.liveIndex());
  } else {
    results.multiTasking()->model()->Clear();
    tabs.setCurrentIndex(results.multiTaskingIndex());
  }
  window_.UpdateActionStates();
}

void WindowRunView::StatusPane(std::string_view text) {
  pane_ = text;
  Schedule();
}

std::vector<std::string> WindowRunView::LineTexts(std::string_view domain, std::string_view machine,
                                                  std::string_view text) {
  std::vector<std::string> texts{std::string(machine), std::string(text)};
  // Running is null for a machine the ledger does not know. With no link effect the line has two
  // texts, and once a change is known it has four: machine, text, change label and link path.
  const MachineOutcome* outcome = ledger_.Running(domain, machine);
  if (outcome && outcome->effect != engine::LinkEffect::None) {
    texts.emplace_back(ChangeLabel(outcome->effect, ledger_.DryRun()));
    texts.push_back(outcome->linkPath);
  }
  return texts;
}

void WindowRunView::LiveResult(std::string_view domain, std::string_view machine, int mark,
                               std::string_view text) {
  ledger_.LiveResult(domain, machine, text);
  window_.resultsPage()->live()->model()->Add(
      {std::string(domain), mark, LineTexts(domain, machine, text)});
}

void WindowRunView::MultiTaskingResult(std::string_view domain, std::string_view machine, int mark,
                                       std::string_view text) {
  ledger_.MultiTaskingResult(domain, machine, text);
  window_.resultsPage()->multiTasking()->model()->Add(
      {std::string(domain), mark, LineTexts(domain, machine, text)});
}

void WindowRunView::StatusRowAdded() {
  const tables::Table& results = window_.statusQueue();
  if (results.IsEmpty()) return;
  // Only the last record is read, so each call reflects the row just appended when it comes once
  // per row.
  const std::size_t last = results.RecordCount() - 1;
  ledger_.StatusRow(results.TextAt(last, kMachineNameField), results.TextAt(last, kStatusField),
                    results.TextAt(last, kDescriptionsField));
}

void WindowRunView::FailedComputerAdded() {
  const tables::Table& failed = window_.failedComputers();
  if (failed.IsEmpty()) return;
  const std::size_t last = failed.RecordCount() - 1;
  ledger_.FailedComputer(failed.TextAt(last, kDomainNameField),
                         failed.TextAt(last, kMachineNameField),
                         failed.TextAt(last, kFailReasonField));
}

void WindowRunView::LinkChanged(std::string_view domain, std::string_view machine,
                                const engine::LinkChange& change) {
  ledger_.LinkChanged(domain, machine, change);
}

void WindowRunView::VariableRow(std::string_view domain, std::string_view machine,
                                std::string_view variable, std::string_view value) {
  window_.fetchWindow()->AddVariableRow(domain, machine, value, variable);
}

void WindowRunView::Progress(int percent) {
  progress_ = percent;
  Schedule();
}

void WindowRunView::ProcessingLabel(std::string_view text) {
  // lastLabel_ keeps the last non-empty text, so an empty label at the run's end does not erase
  // it.
  if (!text.empty()) lastLabel_ = text;
  label_ = text;
  Schedule();
}

void WindowRunView::WorkerStarted(std::string_view domain, std::string_view machine) {
  ledger_.WorkerStarted(domain, machine);
  // The first worker shows the cancel pane at once; the others change nothing the user sees
  // before the next turn.
  if (window_.runController().RunningWorkers() == 1)
    window_.UpdateActionStates();
  else
    window_.ScheduleActionStates();
}

void WindowRunView::WorkerReaped(std::string_view domain, std::string_view machine) {
  // abandoning_ is passed so machines reaped during a hard cancel are recorded as abandoned; the
  // change label is empty when the ledger has no outcome.
  const MachineOutcome* outcome = ledger_.Reaped(domain, machine, abandoning_);
  const std::string_view change =
      outcome ? ChangeLabel(outcome->effect, ledger_.DryRun()) : std::string_view();
  // A dry run's action only looks and says nothing of its own: the machine's last line tells
  // what it would have done, as the runner's line does.
  if (outcome && ledger_.DryRun() && outcome->state == MachineState::Succeeded &&
      outcome->effect != engine::LinkEffect::None) {
    // The dry-run line goes to whichever list this run reports to.
    ResultsPage& results = *window_.resultsPage();
    (liveResults_ ? results.live() : results.multiTasking())
        ->model()
        ->Add(
            ListItem{std::string(domain), kSuccessMark, LineTexts(domain, machine, outcome->text)});
  }
  // The summary and command states are scheduled, not updated, since a reap comes for every
  // machine.
  window_.resultsPage()->outcomes().MachineDone(machine, abandoning_, change);
  window_.resultsPage()->ScheduleSummary();
  window_.ScheduleActionStates();
}

void WindowRunView::RunEnded() {
  ShowPending();
  // A cancelled run lists what it did not finish with its action, so "&Re-Apply" finishes it.
  for (const MachineOutcome& outcome : ledger_.Outcomes())
    if (outcome.state == MachineState::Waiting)
      window_.resultsPage()->outcomes().MachineDone(outcome.machine, true);
  ledger_.AppendUnfinished(window_.failedComputers());
  window_.bottomStatus()->ResetProgress(false);
  window_.queuePage()->failedArea()->SetRunActive(false);
  ResultsPage& results = *window_.resultsPage();
  // The results tab is made visible before it is made current.
  window_.rightPages()->setTabVisible(window_.rightPages()->indexOf(&results), true);
  window_.rightPages()->setCurrentWidget(&results);
  results.ShowDetailed();
  // The last rows and lines are shown at once, not at the next batch.
  results.detailed()->model()->Refresh();
  window_.queuePage()->failedArea()->model()->Refresh();
  results.RefreshSummary();
  window_.UpdateActionStates();
}

}  // namespace lw::app::ui
