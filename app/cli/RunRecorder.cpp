#include "app/cli/RunRecorder.h"

#include <algorithm>

#include "app/results/RunTables.h"
#include "app/run/RunTexts.h"

namespace lw::app::cli {
namespace {

std::string LastRowText(const tables::Table& table, std::string_view field) {
  return table.TextAt(table.RecordCount() - 1, field);
}

}  // namespace

RunRecorder::RunRecorder(const tables::Table& statusQueue, const tables::Table& failedComputers,
                         const std::vector<QueuedMachine>& queue, RunListener& listener,
                         bool dryRun)
    : statusQueue_(statusQueue),
      failedComputers_(failedComputers),
      listener_(listener),
      dryRun_(dryRun) {
  for (const QueuedMachine& queued : queue) {
    MachineOutcome outcome;
    outcome.domain = queued.domain;
    outcome.machine = queued.machine;
    outcomes_.push_back(std::move(outcome));
  }
}

MachineOutcome* RunRecorder::Running(std::string_view domain, std::string_view machine) {
  for (MachineOutcome& outcome : outcomes_) {
    if (outcome.state == MachineState::Running && outcome.machine == machine &&
        (domain.empty() || outcome.domain == domain))
      return &outcome;
  }
  return nullptr;
}

int RunRecorder::FinishedCount() const {
  return static_cast<int>(std::count_if(outcomes_.begin(), outcomes_.end(), [](const auto& o) {
    return o.state != MachineState::Waiting && o.state != MachineState::Running;
  }));
}

void RunRecorder::RunStarted(std::string_view keyword, bool, int) {
  keyword_ = keyword;
  ended_ = false;
}

void RunRecorder::LiveResult(std::string_view domain, std::string_view machine, int,
                             std::string_view text) {
  if (MachineOutcome* outcome = Running(domain, machine)) outcome->lastLiveText = text;
}

void RunRecorder::MultiTaskingResult(std::string_view domain, std::string_view machine, int,
                                     std::string_view text) {
  if (MachineOutcome* outcome = Running(domain, machine)) outcome->multiTaskingText = text;
}

void RunRecorder::VariableRow(std::string_view domain, std::string_view machine,
                              std::string_view variable, std::string_view value) {
  if (MachineOutcome* outcome = Running(domain, machine))
    outcome->variables.emplace_back(variable, value);
}

void RunRecorder::StatusRowAdded() {
  if (statusQueue_.IsEmpty()) return;
  if (MachineOutcome* outcome = Running("", LastRowText(statusQueue_, kMachineNameField)))
    outcome->statusRows.emplace_back(LastRowText(statusQueue_, kStatusField),
                                     LastRowText(statusQueue_, kDescriptionsField));
}

void RunRecorder::FailedComputerAdded() {
  if (failedComputers_.IsEmpty()) return;
  MachineOutcome* outcome = Running(LastRowText(failedComputers_, kDomainNameField),
                                    LastRowText(failedComputers_, kMachineNameField));
  if (!outcome) return;
  // The remove's own failure row follows its report that the link is absent: nothing to do there.
  const bool absentRemove = outcome->effect == engine::LinkEffect::Absent &&
                            outcome->failReasons.empty() && !settledRow_.contains(outcome);
  if (absentRemove) {
    settledRow_.insert(outcome);
    settledFailedRows_.push_back(failedComputers_.RecordCount() - 1);
    return;
  }
  outcome->failReasons.push_back(LastRowText(failedComputers_, kFailReasonField));
}

void RunRecorder::LinkChanged(std::string_view domain, std::string_view machine,
                              const engine::LinkChange& change) {
  if (MachineOutcome* outcome = Running(domain, machine)) {
    outcome->effect = change.effect;
    outcome->linkPath = change.path;
  }
}

void RunRecorder::Progress(int percent) {
  listener_.Progress(percent, FinishedCount(), static_cast<int>(outcomes_.size()));
}

void RunRecorder::WorkerStarted(std::string_view domain, std::string_view machine) {
  for (MachineOutcome& outcome : outcomes_) {
    if (outcome.state == MachineState::Waiting && outcome.domain == domain &&
        outcome.machine == machine) {
      outcome.state = MachineState::Running;
      return;
    }
  }
}

void RunRecorder::WorkerReaped(std::string_view domain, std::string_view machine) {
  MachineOutcome* outcome = Running(domain, machine);
  if (!outcome) return;
  if (!outcome->failReasons.empty())
    outcome->state = MachineState::Failed;
  else if (abandoning_)
    outcome->state = MachineState::Abandoned;
  else
    outcome->state = MachineState::Succeeded;

  if (outcome->state == MachineState::Succeeded && outcome->effect != engine::LinkEffect::None)
    outcome->text = ChangeText(outcome->effect, outcome->linkPath, dryRun_);
  else if (!outcome->multiTaskingText.empty())
    outcome->text = outcome->multiTaskingText;
  else if (!outcome->failReasons.empty())
    outcome->text = outcome->failReasons.back();
  else if (outcome->state == MachineState::Abandoned)
    outcome->text = "Abandoned by a hard cancel";
  else if (!outcome->lastLiveText.empty())
    outcome->text = outcome->lastLiveText;
  else
    outcome->text = std::string(ActionCaption(keyword_)) + " - Finished";
  listener_.MachineFinished(*outcome);
}

}  // namespace lw::app::cli
