/*
 * Adapts the run controller's view callbacks to a RunLedger. Most callbacks are forwarded as they
 * come. A new row in the status or failed-computer table is turned into a ledger entry by reading
 * that table's newest row. Progress and reaped machines are passed on to a RunListener. The ledger
 * is started once in the constructor with an empty keyword and again on each RunStarted, so it can
 * be used before any run announces itself.
 */
#include "app/cli/RunRecorder.h"

#include "app/results/RunTables.h"

namespace lw::app::cli {
namespace {

// Reads the newest row at index RecordCount() - 1, so each caller checks first that the table is
// not empty.
std::string LastRowText(const tables::Table& table, std::string_view field) {
  return table.TextAt(table.RecordCount() - 1, field);
}

}  // namespace

RunRecorder::RunRecorder(const tables::Table& statusQueue, const tables::Table& failedComputers,
                         const tables::Table& queue, RunListener& listener, bool dryRun)
    : statusQueue_(statusQueue),
      failedComputers_(failedComputers),
      queue_(queue),
      listener_(listener),
      dryRun_(dryRun) {
  ledger_.Start(queue_, "", dryRun_);
}

void RunRecorder::RunStarted(const RunStart& start) {
  // A run is dry when the recorder was built for one or the run itself says so. ended_ is reset so
  // that a restarted run is not seen as ended.
  ledger_.Start(queue_, start.keyword, dryRun_ || start.dryRun);
  ended_ = false;
}

void RunRecorder::LiveResult(std::string_view domain, std::string_view machine, int,
                             std::string_view text) {
  ledger_.LiveResult(domain, machine, text);
}

void RunRecorder::MultiTaskingResult(std::string_view domain, std::string_view machine, int,
                                     std::string_view text) {
  ledger_.MultiTaskingResult(domain, machine, text);
}

void RunRecorder::VariableRow(std::string_view domain, std::string_view machine,
                              std::string_view variable, std::string_view value) {
  ledger_.VariableRow(domain, machine, variable, value);
}

void RunRecorder::StatusRowAdded() {
  if (statusQueue_.IsEmpty()) return;
  ledger_.StatusRow(LastRowText(statusQueue_, kMachineNameField),
                    LastRowText(statusQueue_, kStatusField),
                    LastRowText(statusQueue_, kDescriptionsField));
}

void RunRecorder::FailedComputerAdded() {
  if (failedComputers_.IsEmpty()) return;
  ledger_.FailedComputer(LastRowText(failedComputers_, kDomainNameField),
                         LastRowText(failedComputers_, kMachineNameField),
                         LastRowText(failedComputers_, kFailReasonField));
}

void RunRecorder::LinkChanged(std::string_view domain, std::string_view machine,
                              const engine::LinkChange& change) {
  ledger_.LinkChanged(domain, machine, change);
}

void RunRecorder::Progress(int percent) {
  // The listener gets the finished count and the number of outcomes alongside the percent, so it
  // can draw "finished/total".
  listener_.Progress(percent, ledger_.FinishedCount(), static_cast<int>(ledger_.Outcomes().size()));
}

void RunRecorder::WorkerStarted(std::string_view domain, std::string_view machine) {
  ledger_.WorkerStarted(domain, machine);
}

void RunRecorder::WorkerReaped(std::string_view domain, std::string_view machine) {
  // Only a non-null outcome from the ledger reaches the listener. abandoning_ tells the ledger
  // whether a hard cancel is under way.
  if (const MachineOutcome* outcome = ledger_.Reaped(domain, machine, abandoning_))
    listener_.MachineFinished(*outcome);
}

}  // namespace lw::app::cli
