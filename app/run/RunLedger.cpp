/*
 * Keeps one outcome record per queued machine and moves each record through its states as the
 * run's reports arrive. Start clears every earlier outcome and copies each queue row's provider,
 * domain and machine into a new record, so it must come before any report. WorkerStarted moves a
 * waiting record to Running. The report methods find the running record through Running and write
 * into it; a report that matches no running record is dropped. Reaped settles the final state and
 * the line to show. The counters and AppendUnfinished read the settled states afterwards.
 */
#include "app/run/RunLedger.h"

#include <algorithm>

#include "app/results/RunTables.h"
#include "app/run/RunTexts.h"

namespace lw::app {

void RunLedger::Start(const tables::Table& queue, std::string_view keyword, bool dryRun) {
  outcomes_.clear();
  keyword_ = keyword;
  dryRun_ = dryRun;
  // The three column indices are looked up once, and every row is then read through them.
  const std::size_t provider = queue.FieldIndex(kProviderNameField);
  const std::size_t domain = queue.FieldIndex(kDomainNameField);
  const std::size_t machine = queue.FieldIndex(kMachineNameField);
  // One record per row, in row order; each new record keeps MachineOutcome's default state and
  // empty texts.
  for (std::size_t row = 0; row < queue.RecordCount(); ++row) {
    MachineOutcome outcome;
    outcome.provider = queue.TextAt(row, provider);
    outcome.domain = queue.TextAt(row, domain);
    outcome.machine = queue.TextAt(row, machine);
    outcomes_.push_back(std::move(outcome));
  }
}

// Returns the first running match in queue order. With an empty domain, any domain matches, so
// with two running machines of the same name in different domains the earlier one receives the
// report. The pointer stays valid only until the next Start.
MachineOutcome* RunLedger::Running(std::string_view domain, std::string_view machine) {
  for (MachineOutcome& outcome : outcomes_) {
    if (outcome.state == MachineState::Running && outcome.machine == machine &&
        (domain.empty() || outcome.domain == domain))
      return &outcome;
  }
  return nullptr;
}

int RunLedger::FinishedCount() const {
  // Counts every state other than Waiting and Running, such as Succeeded, Failed and Abandoned.
  return static_cast<int>(std::count_if(outcomes_.begin(), outcomes_.end(), [](const auto& o) {
    return o.state != MachineState::Waiting && o.state != MachineState::Running;
  }));
}

void RunLedger::WorkerStarted(std::string_view domain, std::string_view machine) {
  // Only the first waiting record with this exact domain and name is started, so a machine queued
  // twice needs two starts. A start that matches no waiting record changes nothing.
  for (MachineOutcome& outcome : outcomes_) {
    if (outcome.state == MachineState::Waiting && outcome.domain == domain &&
        outcome.machine == machine) {
      outcome.state = MachineState::Running;
      return;
    }
  }
}

void RunLedger::LiveResult(std::string_view domain, std::string_view machine,
                           std::string_view text) {
  // Each live result overwrites the previous one, so only the last one can become the machine's
  // line.
  if (MachineOutcome* outcome = Running(domain, machine)) outcome->lastLiveText = text;
}

void RunLedger::MultiTaskingResult(std::string_view domain, std::string_view machine,
                                   std::string_view text) {
  if (MachineOutcome* outcome = Running(domain, machine)) outcome->multiTaskingText = text;
}

void RunLedger::VariableRow(std::string_view domain, std::string_view machine,
                            std::string_view variable, std::string_view value) {
  // Variable rows accumulate in arrival order, and duplicates are kept.
  if (MachineOutcome* outcome = Running(domain, machine))
    outcome->variables.emplace_back(variable, value);
}

void RunLedger::StatusRow(std::string_view machine, std::string_view status,
                          std::string_view description) {
  // Status rows carry no domain, so the machine is matched by name only.
  if (MachineOutcome* outcome = Running("", machine))
    outcome->statusRows.emplace_back(status, description);
}

void RunLedger::FailedComputer(std::string_view domain, std::string_view machine,
                               std::string_view reason) {
  // Any reason recorded here makes Reaped settle the machine as Failed, even when it was
  // abandoned.
  if (MachineOutcome* outcome = Running(domain, machine)) outcome->failReasons.emplace_back(reason);
}

void RunLedger::LinkChanged(std::string_view domain, std::string_view machine,
                            const engine::LinkChange& change) {
  // The latest link change replaces any earlier one.
  if (MachineOutcome* outcome = Running(domain, machine)) {
    outcome->effect = change.effect;
    outcome->linkPath = change.path;
  }
}

const MachineOutcome* RunLedger::Reaped(std::string_view domain, std::string_view machine,
                                        bool abandoned) {
  MachineOutcome* outcome = Running(domain, machine);
  if (!outcome) return nullptr;
  // The state's precedence is failure, then abandonment, then success.
  if (!outcome->failReasons.empty())
    outcome->state = MachineState::Failed;
  else if (abandoned)
    outcome->state = MachineState::Abandoned;
  else
    outcome->state = MachineState::Succeeded;

  // The first matching case gives the line. A success with a link effect shows the change text.
  // Otherwise the multi-tasking text, the last failure reason, the abandon note, the last live
  // text, then the caption. For example, an abandoned machine with multi-tasking text shows that
  // text. A success with no effect and no texts, for the create keyword, shows "Creating Shortcut
  // - Finished".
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
  return outcome;
}

int RunLedger::UnfinishedCount() const {
  // Running machines are not counted, nor are Failed ones; only never-started and abandoned
  // machines are.
  return static_cast<int>(std::count_if(outcomes_.begin(), outcomes_.end(), [](const auto& o) {
    return o.state == MachineState::Waiting || o.state == MachineState::Abandoned;
  }));
}

int RunLedger::AppendUnfinished(tables::Table& failedComputers) const {
  int added = 0;
  for (const MachineOutcome& outcome : outcomes_) {
    // Uses the same filter as UnfinishedCount, so the returned count equals UnfinishedCount.
    if (outcome.state != MachineState::Waiting && outcome.state != MachineState::Abandoned)
      continue;
    // A waiting machine gets the not-processed reason and an abandoned one the abandoned reason,
    // each tagged with the run's keyword.
    AppendFailedComputer(
        failedComputers, outcome.provider, outcome.domain, outcome.machine,
        outcome.state == MachineState::Waiting ? kNotProcessedReason : kAbandonedReason, keyword_);
    ++added;
  }
  return added;
}

}  // namespace lw::app
