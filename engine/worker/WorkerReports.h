#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "engine/credentials/AltCredentials.h"
#include "engine/fetch/FetchRows.h"
#include "engine/shortcuts/ShortcutAction.h"
#include "tables/Table.h"

namespace lw::engine {

/// Everything a worker exchanges with the program that runs it. The run owns the result tables
/// and views; a worker reaches them only through these calls, each one whole unit, from its own
/// thread while other workers call too. The worker applies its settings itself (pane texts and
/// live lines with one active thread only, multi-tasking lines with several), so an
/// implementation shows what it is given.
class WorkerReports : public ActionReports, public VariableRowSink {
 public:
  /// A machine's closing line when several workers run: `mark` 0 success, 1 failure.
  virtual void AddMultiTaskingResult(std::string_view domain, std::string_view machine, int mark,
                                     std::string_view text) = 0;
  /// The alternate credential of the domain, looked up and read as one unit.
  virtual std::optional<AltCredential> FindAlternateCredential(std::string_view domain) = 0;
  /// The run's chosen definition: a table holding that one record, current, which stays
  /// unchanged while the run lasts. Null for a run without a definition (fetch).
  virtual std::shared_ptr<const tables::Table> DefinitionRecord() = 0;
  /// The machine's processing has come to its end: the run counts it, shows its progress and
  /// notes the machine as the last one finished.
  virtual void MachineProcessed(std::string_view machine) = 0;
  /// The worker has ended. Called exactly once, last, from the worker's thread.
  virtual void WorkerDone() = 0;
};

}  // namespace lw::engine
