#pragma once

#include <nlohmann/json.hpp>

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/run/MachineOutcome.h"

namespace lw::app::cli {

struct RunSummary {
  int machines = 0;
  int succeeded = 0;
  int changed = 0;    // succeeded with a link written or deleted (in a dry run: would be)
  int unchanged = 0;  // succeeded without a change: identical, absent, or a fetch
  int failed = 0;
  int notProcessed = 0;  // abandoned or never started after a cancel
  double elapsedSeconds = 0;
  bool AllSucceeded() const { return succeeded == machines; }
};

RunSummary Summarize(const std::vector<MachineOutcome>& outcomes, double elapsedSeconds);

/// What the JSON document and the summary say besides the machines.
struct RunFacts {
  std::string keyword;
  std::string definitionName;  // empty for a fetch
  std::string definitionKind;
  int threads = 1;
  bool liveResults = false;
  bool cancelled = false;
  bool dryRun = false;
  std::optional<std::string> failedComputersFile;
  std::optional<std::string> resultsFile;
  /// Files that could not be written after the run.
  std::vector<std::string> errors;
};

/// The whole run as one document: action, settings, every machine with its state, text, status
/// rows, failure reasons (and variables for a fetch), the files written and the summary.
nlohmann::ordered_json RunDocument(const RunFacts& facts,
                                   const std::vector<MachineOutcome>& outcomes,
                                   const RunSummary& summary);

/// "Succeeded: 2  Failed: 1  Elapsed: 0.42 s", with the machines not processed when there are
/// and, after a create or remove, "Changed: 1  Unchanged: 1" ("Would change" in a dry run)
/// before the time.
void PrintSummary(std::ostream& out, const RunSummary& summary, const RunFacts& facts);

}  // namespace lw::app::cli
