#pragma once

#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "adminlib/MachineContext.h"
#include "discovery/QueueEcho.h"
#include "engine/variables/DeploymentVariables.h"
#include "engine/worker/WorkerReports.h"
#include "engine/worker/WorkerSettings.h"
#include "platform/Platform.h"

namespace lw::engine {

inline constexpr std::string_view kFetchVariablesAction = "FETCHVARIABLES";

/// What a worker is given when the run creates it.
struct WorkerOrder {
  std::string machine;
  std::string domain;
  /// The run's caption for the action ("Creating ShortCut"), shown with " - Finished".
  std::string actionText;
  /// CREATESHORTCUT, REMOVESHORTCUT or FETCHVARIABLES.
  std::string currentAction;
  /// The chosen definition's name and special folder (empty for a fetch run).
  std::string shortcutName;
  std::string specialFolder;
  int definitionKind = 0;  // 0 Normal, 1 File Copy, 2 Directory Copy
  WorkerSettings settings;
  /// The run's echo of its queue, when it sends one: the ping step takes the machine's result
  /// from it instead of sending an echo of its own.
  std::shared_ptr<discovery::QueueEcho> queueEcho;
};

/// One machine's worker: checks that the machine answers and may be administered, sets up
/// access, finds its user (mounting the last user's hive when nobody is logged on), resolves
/// the deployment variables and performs the action, reporting every step. A failing step stops
/// the machine's remaining steps; the closing steps (hive unload, connection cancel, progress,
/// the multi-tasking line) always run. A worker does not look at stop requests: once started it
/// takes its machine to the end.
class TShortCutThread {
 public:
  TShortCutThread(platform::Platform& p, WorkerOrder order, std::shared_ptr<WorkerReports> reports);
  ~TShortCutThread();  // joins the thread
  TShortCutThread(const TShortCutThread&) = delete;
  TShortCutThread& operator=(const TShortCutThread&) = delete;

  /// Runs Execute on a thread of its own, then reports the worker done.
  void Start();
  /// Waits for the thread started by Start.
  void Join();

  /// The pipeline, on the calling thread (Start's thread body; tests call it directly).
  void Execute();

  const WorkerOrder& Order() const { return order_; }

 private:
  void StartStep();
  void PingStep();
  void AltCredentialStep();
  void RemoteRegistryServiceStep();
  void RemoteRegistryCheckStep();
  void RegistryConnectionStep();
  void DomainCheckStep();
  void InteractiveLogonStep();
  void UserStep();
  void OperatingSystemStep();
  void InstallerSidStep();
  void VariablesStep();
  void ActionStep();
  void HiveUnloadStep();
  void ClosingSteps();

  /// Ends the machine after a failure no step expected: an abort row, the failure recorded, and
  /// the exception's text in the log.
  void Unexpected(std::string_view what);
  /// Runs a closing step; a failure of it is logged and the next closing step still runs.
  template <typename Step>
  void Guarded(Step&& step);
  void LogClosingFailure(std::string_view what) noexcept;

  /// Stops the remaining steps and reports the failure: a status row, the pane and live texts,
  /// and a failed-computer row with `failText`.
  void Abort(std::string_view status, std::string_view pane, std::string_view live,
             std::string_view failText, bool allActionsAborted = false);
  void RecordFailure(std::string_view failText);
  void Pane(std::string_view text);
  void Live(int mark, std::string_view text);
  bool SingleThread() const { return order_.settings.multiThreads <= 1; }

  platform::Platform& p_;
  const WorkerOrder order_;
  const std::shared_ptr<WorkerReports> reports_;
  std::thread thread_;

  // The machine's state, for this worker alone. The contexts keep the machine's connections and
  // facts (and the administrator's computer's, for the fetch report's installer SID) from the
  // start step to the closing steps.
  std::optional<adminlib::MachineContext> machine_;
  std::optional<adminlib::MachineContext> local_;
  bool goOn_ = true;
  std::string address_;  // the machine's IPv4 address, "" when its name does not resolve
  std::string failReason_;
  std::string localComputerName_;
  bool interactive_ = false;
  std::string userName_;
  std::string userDomain_;
  std::string userSid_;
  bool hiveLoaded_ = false;
  std::string osFamily_;
  std::string instUserData_;
  std::string instUserDataRemote_;
  DeploymentVariables variables_;
};

}  // namespace lw::engine
