/*
 * Turns a run's machine outcomes into three things: a summary of counts, a JSON document and a
 * one-line text summary. Summarize classifies each outcome once, and RunDocument and PrintSummary
 * then read that summary together with RunFacts. In every function, an empty definition name marks
 * a fetch.
 */
#include "app/cli/RunReport.h"

#include <iomanip>
#include <ostream>

namespace lw::app::cli {

RunSummary Summarize(const std::vector<MachineOutcome>& outcomes, double elapsedSeconds) {
  RunSummary summary;
  summary.machines = static_cast<int>(outcomes.size());
  summary.elapsedSeconds = elapsedSeconds;
  for (const MachineOutcome& outcome : outcomes) {
    if (outcome.state == MachineState::Succeeded) {
      ++summary.succeeded;
      // A success counts as changed only when ChangeWord gives exactly "changed"; any other word
      // counts as unchanged. So succeeded always equals changed plus unchanged.
      ++(ChangeWord(outcome.effect) == "changed" ? summary.changed : summary.unchanged);
    } else if (outcome.state == MachineState::Failed) {
      ++summary.failed;
    } else {
      ++summary.notProcessed;
    }
  }
  return summary;
}

nlohmann::ordered_json RunDocument(const RunFacts& facts,
                                   const std::vector<MachineOutcome>& outcomes,
                                   const RunSummary& summary) {
  using Json = nlohmann::ordered_json;
  // For a fetch, definition is null, change and path are left out, and each machine gets a
  // variables array instead.
  const bool fetch = facts.definitionName.empty();
  Json document;
  document["action"] = facts.keyword;
  document["definition"] =
      fetch ? Json(nullptr) : Json{{"name", facts.definitionName}, {"kind", facts.definitionKind}};
  document["threads"] = facts.threads;
  document["liveResults"] = facts.liveResults;
  document["cancelled"] = facts.cancelled;
  document["dryRun"] = facts.dryRun;
  Json machines = Json::array();
  for (const MachineOutcome& outcome : outcomes) {
    Json machine;
    machine["domain"] = outcome.domain;
    machine["machine"] = outcome.machine;
    machine["state"] = MachineStateWord(outcome.state);
    machine["text"] = outcome.text;
    if (!fetch) {
      const std::string_view change = ChangeWord(outcome.effect);
      // A machine with no change word gets null for both change and path, even when linkPath holds
      // text.
      machine["change"] = change.empty() ? Json(nullptr) : Json(change);
      machine["path"] = change.empty() ? Json(nullptr) : Json(outcome.linkPath);
    }
    machine["failReasons"] = outcome.failReasons;
    Json rows = Json::array();
    for (const auto& [status, description] : outcome.statusRows)
      rows.push_back({{"status", status}, {"description", description}});
    machine["statusRows"] = std::move(rows);
    if (fetch) {
      Json variables = Json::array();
      for (const auto& [variable, value] : outcome.variables)
        variables.push_back({{"variable", variable}, {"value", value}});
      machine["variables"] = std::move(variables);
    }
    machines.push_back(std::move(machine));
  }
  document["machines"] = std::move(machines);
  document["failedComputersFile"] =
      facts.failedComputersFile ? Json(*facts.failedComputersFile) : Json(nullptr);
  document["resultsFile"] = facts.resultsFile ? Json(*facts.resultsFile) : Json(nullptr);
  document["errors"] = facts.errors;
  document["summary"] = {{"machines", summary.machines},
                         {"succeeded", summary.succeeded},
                         {"changed", summary.changed},
                         {"unchanged", summary.unchanged},
                         {"failed", summary.failed},
                         {"notProcessed", summary.notProcessed},
                         {"elapsedSeconds", summary.elapsedSeconds}};
  return document;
}

void PrintSummary(std::ostream& out, const RunSummary& summary, const RunFacts& facts) {
  out << "Succeeded: " << summary.succeeded << "  Failed: " << summary.failed;
  if (summary.notProcessed > 0) out << "  Not processed: " << summary.notProcessed;
  if (!facts.definitionName.empty())
    out << (facts.dryRun ? "  Would change: " : "  Changed: ") << summary.changed
        << "  Unchanged: " << summary.unchanged;
  // defaultfloat restores the stream's float format for later output. An elapsed time of 0.4167
  // prints as "0.42 s".
  out << "  Elapsed: " << std::fixed << std::setprecision(2) << summary.elapsedSeconds << " s"
      << std::defaultfloat << '\n';
}

}  // namespace lw::app::cli
