#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/MachineNames.h"
#include "app/cli/MachineOutcome.h"
#include "app/run/RunController.h"
#include "tables/Table.h"

namespace lw::app::cli {

/// Told when something worth showing happens during a run.
class RunListener {
 public:
  virtual ~RunListener() = default;
  virtual void MachineFinished(const MachineOutcome& outcome) = 0;
  virtual void Progress(int percent, int finished, int total) = 0;
};

/// The runner's view of a run: gathers every report into one outcome per queued machine (in
/// queue order) and tells the listener when a machine is done.
class RunRecorder : public RunView {
 public:
  /// With `dryRun` the machine lines say what the action would do.
  RunRecorder(const tables::Table& statusQueue, const tables::Table& failedComputers,
              const std::vector<QueuedMachine>& queue, RunListener& listener, bool dryRun = false);

  /// Machines reaped while this is set were abandoned by a hard cancel.
  void SetAbandoning(bool abandoning) { abandoning_ = abandoning; }

  const std::vector<MachineOutcome>& Outcomes() const { return outcomes_; }
  /// Rows of the failed computers that record a remove finding no link: the runner counts the
  /// machine as done (absent), so they are no failures to re-apply.
  const std::vector<std::size_t>& SettledFailedRows() const { return settledFailedRows_; }
  bool Ended() const { return ended_; }
  std::string_view Keyword() const { return keyword_; }

  void RunStarted(std::string_view keyword, bool liveResults, int maxWorkers) override;
  void StatusPane(std::string_view) override {}
  void LiveResult(std::string_view domain, std::string_view machine, int mark,
                  std::string_view text) override;
  void MultiTaskingResult(std::string_view domain, std::string_view machine, int mark,
                          std::string_view text) override;
  void VariableRow(std::string_view domain, std::string_view machine, std::string_view variable,
                   std::string_view value) override;
  void StatusRowAdded() override;
  void FailedComputerAdded() override;
  void LinkChanged(std::string_view domain, std::string_view machine,
                   const engine::LinkChange& change) override;
  void Progress(int percent) override;
  void ProcessingLabel(std::string_view) override {}
  void WorkerStarted(std::string_view domain, std::string_view machine) override;
  void WorkerReaped(std::string_view domain, std::string_view machine) override;
  void RunEnded() override { ended_ = true; }

 private:
  /// The running outcome of the machine; with `domain` empty, matched by machine name only
  /// (the detailed results carry no domain).
  MachineOutcome* Running(std::string_view domain, std::string_view machine);
  int FinishedCount() const;

  const tables::Table& statusQueue_;
  const tables::Table& failedComputers_;
  RunListener& listener_;
  std::vector<MachineOutcome> outcomes_;
  std::vector<std::size_t> settledFailedRows_;
  std::set<const MachineOutcome*> settledRow_;  // the machines whose absent row was settled
  const bool dryRun_;
  std::string keyword_;
  bool abandoning_ = false;
  bool ended_ = false;
};

}  // namespace lw::app::cli
