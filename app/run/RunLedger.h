#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/run/MachineOutcome.h"
#include "tables/Table.h"

namespace lw::app {

/// One outcome per queued machine of a run, in queue order, gathered from the run's reports on
/// the owner thread. Both front ends keep one: the runner prints and files it, the window shows
/// the change of each machine and finishes a cancelled run's failed computers with it.
class RunLedger {
 public:
  /// A new run over the queue's rows as they are now (a queue edited during the run does not
  /// move its machines).
  void Start(const tables::Table& queue, std::string_view keyword, bool dryRun);

  const std::vector<MachineOutcome>& Outcomes() const { return outcomes_; }
  std::string_view Keyword() const { return keyword_; }
  bool DryRun() const { return dryRun_; }
  /// The running machine; with `domain` empty, matched by machine name only (the detailed
  /// results carry no domain).
  MachineOutcome* Running(std::string_view domain, std::string_view machine);
  int FinishedCount() const;

  void WorkerStarted(std::string_view domain, std::string_view machine);
  void LiveResult(std::string_view domain, std::string_view machine, std::string_view text);
  void MultiTaskingResult(std::string_view domain, std::string_view machine, std::string_view text);
  void VariableRow(std::string_view domain, std::string_view machine, std::string_view variable,
                   std::string_view value);
  void StatusRow(std::string_view machine, std::string_view status, std::string_view description);
  void FailedComputer(std::string_view domain, std::string_view machine, std::string_view reason);
  void LinkChanged(std::string_view domain, std::string_view machine,
                   const engine::LinkChange& change);
  /// The machine is done (`abandoned`: by a hard cancel); its state and line are settled. Null
  /// when no running machine matches.
  const MachineOutcome* Reaped(std::string_view domain, std::string_view machine, bool abandoned);

  /// The machines a cancel left unfinished: never started, or abandoned by a hard cancel.
  int UnfinishedCount() const;
  /// Appends a failed-computer row with the run's keyword for each unfinished machine, "Not
  /// processed" or "Abandoned", in queue order, so a re-apply finishes the run. Returns how
  /// many rows it added.
  int AppendUnfinished(tables::Table& failedComputers) const;

 private:
  std::vector<MachineOutcome> outcomes_;
  std::string keyword_;
  bool dryRun_ = false;
};

}  // namespace lw::app
