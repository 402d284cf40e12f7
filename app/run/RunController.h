#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "app/run/OwnerThread.h"
#include "engine/shortcuts/ShellLinkVkt.h"
#include "engine/worker/WorkerSettings.h"
#include "platform/Platform.h"
#include "tables/Table.h"

namespace lw::app {

/// The tables a run reads and fills. They belong to the owner thread; workers reach them only
/// through tasks posted to it (the alternate credentials excepted: their lookups take the
/// table's own lock).
struct RunTables {
  tables::Table& queue;            // tbServiceInstall
  tables::Table& statusQueue;      // tbStatusQueue, the detailed results
  tables::Table& failedComputers;  // tbFailedComputers
  tables::Table& altCredentials;   // tbAltCredentials
};

/// The mark of a result line (the image drawn left of it).
inline constexpr int kSuccessMark = 0;
inline constexpr int kFailureMark = 1;

/// What a starting run tells its views.
struct RunStart {
  std::string_view keyword;
  bool liveResults = false;
  int maxWorkers = 1;
  bool dryRun = false;  // the action only looks: changes are "would change"
};

/// What the program shows of a run. Every call comes on the owner thread. The detailed results
/// and failed computers go into their tables; the calls below say a row was added.
class RunView {
 public:
  virtual ~RunView() = default;
  /// A run has started: the views clear what the run replaces.
  virtual void RunStarted(const RunStart& start) = 0;
  virtual void StatusPane(std::string_view text) = 0;
  virtual void LiveResult(std::string_view domain, std::string_view machine, int mark,
                          std::string_view text) = 0;
  virtual void MultiTaskingResult(std::string_view domain, std::string_view machine, int mark,
                                  std::string_view text) = 0;
  virtual void VariableRow(std::string_view domain, std::string_view machine,
                           std::string_view variable, std::string_view value) = 0;
  virtual void StatusRowAdded() {}
  virtual void FailedComputerAdded() {}
  /// What a create or remove did to the machine's link (or in a dry run would do); it comes
  /// before the action's rows.
  virtual void LinkChanged(std::string_view /*domain*/, std::string_view /*machine*/,
                           const engine::LinkChange& /*change*/) {}
  virtual void Progress(int percent) = 0;
  /// "Successfull Processing: ..." after each reaped worker; "" when the run ends.
  virtual void ProcessingLabel(std::string_view text) = 0;
  virtual void WorkerStarted(std::string_view domain, std::string_view machine) = 0;
  /// A worker's machine is done: reaped, or abandoned by a hard cancel.
  virtual void WorkerReaped(std::string_view domain, std::string_view machine) = 0;
  virtual void RunEnded() = 0;
};

/// One run's choice: the action keyword, the definition (for create and remove) and the
/// settings taken when it starts.
struct RunRequest {
  std::string keyword;  // CREATESHORTCUT, REMOVESHORTCUT or FETCHVARIABLES
  std::string shortcutName;
  std::string specialFolder;
  int definitionKind = 0;
  /// The chosen definition as a table holding that one record, current; null for a fetch.
  std::shared_ptr<const tables::Table> definition;
  engine::WorkerSettings settings;
  /// With pinging on, the whole queue is echoed at once when the run starts (and again ahead of
  /// the workers as the run goes on); each worker takes its machine's answer instead of waiting
  /// on an echo of its own. Off: every worker pings its machine itself. The results are the
  /// same either way.
  bool queueEcho = true;
};

enum class CancelMode { Normal, Hard };

/// The run logic: takes the queue from its first row to its last, one worker per machine, at
/// most `settings.multiThreads` alive at once, and ends when the last worker is reaped. Lives on
/// the owner thread; every public call is made there. The main window and the headless runner
/// both drive it.
class RunController {
 public:
  RunController(platform::Platform& platform, RunTables tables, OwnerThread& owner, RunView& view);
  /// Cancels normally and waits for every worker, running or abandoned, so no thread outlives
  /// the tables it reports to or leaves a hive mounted.
  ~RunController();
  RunController(const RunController&) = delete;
  RunController& operator=(const RunController&) = delete;

  /// Starts a run. False, and nothing changes, when a run is active, the queue is empty or the
  /// keyword is not an action.
  bool Start(const RunRequest& request);
  /// Starts no further machine. Normal: the running workers finish their machines. Hard: each
  /// running worker is reported done at once and what it reports later is discarded; it still
  /// completes its closing steps in the background.
  void Cancel(CancelMode mode);

  bool ProcessingActive() const;
  std::size_t RunningWorkers() const;
  /// Workers abandoned by a hard cancel that have not ended yet.
  std::size_t AbandonedWorkers() const;
  int FinishedCount() const;
  int MaxWorkers() const;
  const std::string& CurrentAction() const;
  const std::string& LastFinishedMachine() const;
  /// Blocks until every abandoned worker, and every worker reaped so far, has ended (the
  /// program's exit waits for it).
  void WaitForAbandonedWorkers();

 private:
  struct Impl;
  std::shared_ptr<Impl> impl_;
};

}  // namespace lw::app
