#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/run/RunController.h"
#include "app/run/RunLedger.h"
#include "tables/Table.h"

namespace lw::app::cli {

/// Told when something worth showing happens during a run.
class RunListener {
 public:
  virtual ~RunListener() = default;
  virtual void MachineFinished(const MachineOutcome& outcome) = 0;
  virtual void Progress(int percent, int finished, int total) = 0;
};

/// The runner's view of a run: gathers every report into the run's ledger, one outcome per
/// queued machine (in queue order), and tells the listener when a machine is done.
class RunRecorder : public RunView {
 public:
  /// With `dryRun` the machine lines say what the action would do.
  RunRecorder(const tables::Table& statusQueue, const tables::Table& failedComputers,
              const tables::Table& queue, RunListener& listener, bool dryRun = false);

  /// Machines reaped while this is set were abandoned by a hard cancel.
  void SetAbandoning(bool abandoning) { abandoning_ = abandoning; }

  const RunLedger& Ledger() const { return ledger_; }
  const std::vector<MachineOutcome>& Outcomes() const { return ledger_.Outcomes(); }
  bool Ended() const { return ended_; }
  std::string_view Keyword() const { return ledger_.Keyword(); }

  void RunStarted(const RunStart& start) override;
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
  const tables::Table& statusQueue_;
  const tables::Table& failedComputers_;
  const tables::Table& queue_;
  RunListener& listener_;
  RunLedger ledger_;
  const bool dryRun_;
  bool abandoning_ = false;
  bool ended_ = false;
};

}  // namespace lw::app::cli
