/*
 * Drives one machine through the worker pipeline. Execute first takes the process gate's pass for
 * the machine's identity, then runs the steps in order, each guarded by goOn_, which a failing
 * step clears so that the rest are skipped. Abort and RecordFailure set failReason_ and add a
 * failed-computer row, while Pane and Live emit texts only when the run has one active thread. The
 * hive unload and the closing steps run under Guarded, so none of their exceptions leaves the
 * thread, and the pass is released only when Execute returns.
 */
#include "engine/worker/ShortCutThread.h"

#include <exception>
#include <utility>

#include "adminlib/AccountSids.h"
#include "adminlib/Accounts.h"
#include "adminlib/LastError.h"
#include "adminlib/OsFacts.h"
#include "adminlib/Profiles.h"
#include "adminlib/ProgramLog.h"
#include "adminlib/ServiceControl.h"
#include "discovery/Ping.h"
#include "discovery/QueueEcho.h"
#include "engine/credentials/AltCredentialConnection.h"
#include "engine/fetch/FetchRows.h"
#include "engine/shortcuts/ShortcutAction.h"
#include "engine/variables/DestinationFolder.h"
#include "engine/variables/FolderTable.h"
#include "engine/variables/ProfileFolders.h"
#include "engine/variables/UserDestination.h"
#include "engine/worker/MachineGate.h"

namespace lw::engine {
namespace {

constexpr std::string_view kNoError = "No Error";
constexpr std::string_view kOperationAborted = "Operation Aborted";
constexpr std::string_view kAllActionsAborted = "All actions aborted for this computer";
constexpr std::uint32_t kPingTimeoutMs = 3000;
constexpr int kSuccess = 0;
constexpr int kFailure = 1;

constexpr std::string_view kPingFailed = "Cannot Ping Machine under 3000ms";
constexpr std::string_view kPingFailedText = "Cannot ping machine under 3000ms";
constexpr std::string_view kAltFailed = "Initialize Alternate Credential Failed";
constexpr std::string_view kRrsStartFailed = "Failed to start Remote Registry service";
constexpr std::string_view kRrsNotStarted = "Remote Registry Service not Started";
constexpr std::string_view kNoRegistry = "Cannot Connect to Remote Registry Service";
constexpr std::string_view kRightsCheckFailed =
    "Cannot Query Administrator Rights Check to Remote Registry";
constexpr std::string_view kDomainRefused =
    "Cannot assign privileges to a machine that is part of a domain and you not!, please log in "
    "as a domain administrator";
constexpr std::string_view kDomainQueryFailed = "Failed to Query Machine is Part of a Domain";
constexpr std::string_view kLogonQueryFailed = "Failed to Query Interactive Logon";
constexpr std::string_view kNoUserInfo = "Cannot Fetch Current User Info";
constexpr std::string_view kNoHive = "Cannot Load Profile Image to Registry Hive";
constexpr std::string_view kOsQueryFailed = "Failed to Query Installed OS";
// The last user's hive stays mounted on the machine: the administrator must hear of it.
constexpr std::string_view kHiveUnloadFailed = "Cannot Unload Last User Registry Hive";
// Not one of the step texts: a failure no step expected. The machine is still recorded and its
// closing steps still run, so no hive stays mounted and re-apply picks the machine up.
constexpr std::string_view kUnexpectedFailure = "Processing stopped by an unexpected error";

std::string Cat(std::string_view a, std::string_view b) {
  std::string text(a);
  text += b;
  return text;
}

/// A pane text that the machine name follows after two backslashes.
std::string PaneFor(std::string_view text, std::string_view machine) {
  // For example PaneFor("Initialize Alternate Credential", "PC1") gives "Initialize Alternate
  // Credential \\PC1".
  return Cat(Cat(text, R"( \\)"), machine);
}

/// The reporting channels as the shortcut step sees them: pane texts and live lines pass only
/// when the worker's settings show them.
class SettingsGate : public ActionReports {
 public:
  // Handed to RunShortcutAction so that the action's own pane and live texts follow the same
  // one-thread rule as the worker's Pane and Live; status rows, failures and link changes always
  // pass through.
  SettingsGate(WorkerReports& reports, const WorkerSettings& settings)
      : reports_(reports), settings_(settings) {}
  void AddStatusRow(std::string_view machine, std::string_view status,
                    std::string_view description) override {
    reports_.AddStatusRow(machine, status, description);
  }
  void ShowStatusPane(std::string_view text) override {
    if (settings_.multiThreads <= 1) reports_.ShowStatusPane(text);
  }
  void AddLiveResult(std::string_view domain, std::string_view machine, int mark,
                     std::string_view text) override {
    if (settings_.liveResults && settings_.multiThreads <= 1)
      reports_.AddLiveResult(domain, machine, mark, text);
  }
  void AddFailedComputer(std::string_view provider, std::string_view domain,
                         std::string_view machine, std::string_view failReason,
                         std::string_view action) override {
    reports_.AddFailedComputer(provider, domain, machine, failReason, action);
  }
  void ReportLinkChange(std::string_view domain, std::string_view machine,
                        const LinkChange& change) override {
    reports_.ReportLinkChange(domain, machine, change);
  }

 private:
  WorkerReports& reports_;
  const WorkerSettings& settings_;
};

}  // namespace

TShortCutThread::TShortCutThread(platform::Platform& p, WorkerOrder order,
                                 std::shared_ptr<WorkerReports> reports)
    : p_(p), order_(std::move(order)), reports_(std::move(reports)) {}

TShortCutThread::~TShortCutThread() {
  Join();
}

void TShortCutThread::Start() {
  // WorkerDone follows Execute on the same thread, so it is the worker's last call on reports_.
  thread_ = std::thread([this] {
    Execute();
    reports_->WorkerDone();
  });
}

void TShortCutThread::Join() {
  // A thread is joinable only after Start and before its join, so calling Join twice, or without
  // Start, does nothing; the destructor relies on this.
  if (thread_.joinable()) thread_.join();
}

void TShortCutThread::Execute() {
  // Never two workers on one machine at once; the pass is left after the closing steps.
  std::optional<MachineGate::Pass> pass;
  // MachineIdentity also fills address_, which PingStep reuses. If the lookup or the gate throws,
  // the failure is logged and the worker goes on without a pass.
  try {
    pass.emplace(ProcessMachineGate(), MachineIdentity(p_, order_.machine, &address_));
  } catch (const std::exception& error) {
    LogClosingFailure(error.what());
  }
  // Optional steps run only when their setting is on; the others run whenever goOn_ is still true.
  // The order matters: UserStep needs interactive_ from InteractiveLogonStep, VariablesStep needs
  // osFamily_, and ActionStep needs variables_.
  try {
    StartStep();
    if (goOn_ && order_.settings.alwaysPing) PingStep();
    if (goOn_ && order_.settings.useAltCredentials) AltCredentialStep();
    if (goOn_) RemoteRegistryServiceStep();
    if (goOn_ && order_.settings.checkForRRSRunning) RemoteRegistryCheckStep();
    if (goOn_ && order_.settings.checkForAdminPrivilege) RegistryConnectionStep();
    if (goOn_ && order_.settings.enableWorkDomainCheck) DomainCheckStep();
    if (goOn_) InteractiveLogonStep();
    if (goOn_) UserStep();
    if (goOn_) OperatingSystemStep();
    if (goOn_) InstallerSidStep();
    if (goOn_) VariablesStep();
    if (goOn_) ActionStep();
  } catch (const std::exception& error) {
    Unexpected(error.what());
  } catch (...) {
    Unexpected("unknown exception");
  }
  // The closing steps run whatever failed before, and none of their failures ends the thread.
  Guarded([this] { HiveUnloadStep(); });
  ClosingSteps();
}

void TShortCutThread::Unexpected(std::string_view what) {
  goOn_ = false;
  // The row reads like every abort; what went wrong is for the log.
  Guarded([&] { adminlib::LogError(kUnexpectedFailure, order_.machine, what); });
  // The row and the failure record share one Guarded call, so a throwing report cannot escape into
  // Execute; failReason_ becomes kUnexpectedFailure, which ClosingSteps then reports as a failure.
  Guarded([&] {
    reports_->AddStatusRow(order_.machine, kUnexpectedFailure, kOperationAborted);
    RecordFailure(kUnexpectedFailure);
  });
}

template <typename Step>
void TShortCutThread::Guarded(Step&& step) {
  try {
    step();
  } catch (const std::exception& error) {
    LogClosingFailure(error.what());
  } catch (...) {
    LogClosingFailure("unknown exception");
  }
}

// This function is noexcept: a throw from the log itself is swallowed here, because this is the
// last handler for Guarded and for Execute's gate entry.
void TShortCutThread::LogClosingFailure(std::string_view what) noexcept {
  try {
    adminlib::LogError("Closing step failed", order_.machine, what);
  } catch (...) {
    // Nothing is left to tell it to.
  }
}

void TShortCutThread::StartStep() {
  // The per-machine state is reset before any report, so failReason_ stays kNoError unless a later
  // step records a failure.
  goOn_ = true;
  failReason_ = kNoError;
  localComputerName_ = p_.system->ComputerName();
  // The contexts for the machine and for the local computer are created here and live until
  // ClosingSteps closes them; later steps dereference machine_ and rely on this step having run.
  machine_.emplace(p_, order_.machine);
  local_.emplace(p_, localComputerName_);
  // The first text names the machine whatever the number of threads.
  reports_->ShowStatusPane(Cat(Cat("Processing: <RED>", order_.machine), "</RED>"));
  platform::SetThreadLastError(0);
  // These two texts are shown even when the ping setting is off.
  Pane(Cat(R"(Pinging \\)", order_.machine));
  Live(kSuccess, "Pinging for 3000ms response time");
}

void TShortCutThread::PingStep() {
  bool answered = false;
  try {
    // Without a bulk echo's answer, the ping uses the address the gate looked up: the name need
    // not be looked up again.
    answered = discovery::PingQueuedHost(p_, order_.queueEcho.get(), order_.machine, kPingTimeoutMs,
                                         address_);
  } catch (const std::exception&) {
    answered = false;
  }
  // Abort takes five arguments: the status row, the pane text, the live text, the failure text,
  // and whether the extra "All actions aborted" live line follows. Here the status and failure
  // texts keep the capitalised spelling.
  if (!answered)
    Abort(kPingFailed, kPingFailedText, kPingFailedText, kPingFailed, /*allActionsAborted=*/true);
}

void TShortCutThread::AltCredentialStep() {
  // A domain without an alternate credential skips the connection, and processing continues.
  const std::optional<AltCredential> credential = reports_->FindAlternateCredential(order_.domain);
  if (!credential) return;
  bool connected = false;
  try {
    connected = ConnectWithAltCredentials(p_, order_.machine, *credential,
                                          order_.settings.skipAdminAssureRights);
  } catch (const std::exception&) {
    connected = false;
  }
  if (connected) {
    Pane(PaneFor("Initialize Alternate Credential", order_.machine));
    Live(kSuccess, "Initialize Alternate Credential");
  } else {
    Abort(kAltFailed, kAltFailed, kAltFailed, kAltFailed, /*allActionsAborted=*/true);
  }
}

void TShortCutThread::RemoteRegistryServiceStep() {
  try {
    // Whether the start succeeded is for the next checks to find out.
    if (!adminlib::IsServiceRunning(p_, order_.machine, "RemoteRegistry"))
      adminlib::StartRemoteService(p_, order_.machine, "RemoteRegistry");
  } catch (const std::exception&) {
    // A throw from the query or from the start is recorded but does not clear goOn_, so the
    // machine still goes on; failReason_ stays set unless a later record replaces it.
    RecordFailure(kRrsStartFailed);
    Pane(PaneFor(kRrsStartFailed, order_.machine));
    Live(kFailure, kRrsStartFailed);
  }
}

void TShortCutThread::RemoteRegistryCheckStep() {
  try {
    if (!adminlib::IsRemoteRegistryRunning(*machine_))
      Abort(kRrsNotStarted, kRrsNotStarted, kRrsNotStarted, kRrsNotStarted);
  } catch (const std::exception&) {
    // A throwing query aborts with its own status text but with the same pane, live and failure
    // texts as a stopped service.
    Abort("Cannot Query Remote Registry Service is Started", kRrsNotStarted, kRrsNotStarted,
          kRrsNotStarted);
  }
}

void TShortCutThread::RegistryConnectionStep() {
  try {
    if (adminlib::CanConnectRemoteRegistry(*machine_)) {
      Pane(PaneFor("Connect to Registry Successfull", order_.machine));
      Live(kSuccess, "Connect to Registry Successfull");
    } else {
      Abort(kNoRegistry, kNoRegistry, kNoRegistry, kNoRegistry);
    }
  } catch (const std::exception&) {
    // The failure text stays kNoRegistry, so the failed-computer row reads the same whether the
    // connection was refused or the check threw.
    Abort(kRightsCheckFailed, kRightsCheckFailed, kRightsCheckFailed, kNoRegistry);
  }
}

void TShortCutThread::DomainCheckStep() {
  try {
    // The step refuses only when the first query answers false and the machine's query answers
    // true; a throw from either query aborts with the query-failure text instead.
    if (!adminlib::IsDomainMember(p_, "") && adminlib::IsDomainMember(p_, order_.machine))
      Abort(kDomainRefused, kDomainRefused, kDomainRefused, kDomainRefused);
  } catch (const std::exception&) {
    Abort(kDomainQueryFailed, kDomainQueryFailed, kDomainQueryFailed, kDomainQueryFailed);
  }
}

void TShortCutThread::InteractiveLogonStep() {
  Pane(Cat("Query for interactive logon: ", order_.machine));
  Live(kSuccess, "Query for interactive logon");
  try {
    interactive_ = adminlib::IsLastUserLoggedOn(*machine_);
  } catch (const std::exception&) {
    interactive_ = false;
  }
  if (interactive_) return;
  // Asked once more, as the step asks; the machine's context answers what it found.
  try {
    interactive_ = adminlib::IsLastUserLoggedOn(*machine_);
  } catch (const std::exception&) {
    // Ending without a trace would show the machine as finished; it is recorded as failed.
    goOn_ = false;
    // Only a throw on the second query ends the machine; a false answer goes on to the hive branch
    // of UserStep.
    reports_->AddStatusRow(order_.machine, kLogonQueryFailed, kOperationAborted);
    RecordFailure(kLogonQueryFailed);
  }
}

void TShortCutThread::UserStep() {
  Pane(Cat("Fetch current user informations: ", order_.machine));
  Live(kSuccess, "Fetch current user informations");
  // With a user logged on, the name, domain and SID come from the logon query, and the SID is then
  // looked up again. No hive is loaded here, so hiveLoaded_ stays false.
  if (interactive_) {
    bool found = false;
    try {
      // The logon query found the user and keeps them; fetching the user's informations looks
      // the account up once more, so an account that can no longer be looked up fails here, as
      // on Windows. A domain account is looked up by the local computer: no round trip to the
      // machine.
      found = adminlib::GetLoggedOnUser(*machine_, userName_, userDomain_, userSid_) &&
              adminlib::GetUserSid(machine_->Platform(), userDomain_, userName_, userSid_);
    } catch (const std::exception&) {
      found = false;
    }
    if (!found) {
      goOn_ = false;
      reports_->AddStatusRow(order_.machine, kNoUserInfo, kOperationAborted);
      RecordFailure(kNoUserInfo);
    }
    return;
  }
  try {
    // Without a logged-on user, the last user's SID leads to the hive file, which is mounted under
    // that SID.
    adminlib::GetLoggedOnUserSid(*machine_, userSid_);
    std::string hiveFile;
    adminlib::GetUserHivePath(machine_->Platform(), order_.machine, userSid_, hiveFile);
    // Only a true result sets hiveLoaded_, and only hiveLoaded_ makes HiveUnloadStep unload. A
    // false result without a throw lets processing go on with no hive recorded. The status row
    // below does not stop the machine.
    hiveLoaded_ = adminlib::LoadUserHive(*machine_, hiveFile, userSid_);
    reports_->AddStatusRow(
        order_.machine,
        "No Interactive Logon - Loading last logged in user registry hive before processing",
        kOperationAborted);
  } catch (const std::exception&) {
    goOn_ = false;
    reports_->AddStatusRow(order_.machine, kNoHive, kOperationAborted);
    RecordFailure(kNoHive);
  }
}

void TShortCutThread::OperatingSystemStep() {
  try {
    osFamily_ = GetOsFamily(*machine_);
  } catch (const std::exception&) {
    Abort(kOsQueryFailed, kOsQueryFailed, kOsQueryFailed, kOsQueryFailed);
  }
}

void TShortCutThread::InstallerSidStep() {
  // Only the fetch report shows them.
  if (order_.currentAction != kFetchVariablesAction) return;
  instUserData_ = GetInstallerUserDataSid(*local_);
  instUserDataRemote_ = GetInstallerUserDataSid(*machine_);
}

void TShortCutThread::VariablesStep() {
  Pane(Cat("Fetch user variables: ", order_.machine));
  Live(kSuccess, "Fetch user variables");
  bool usedRetry = false;
  // A fetch lists every variable; a create or remove needs its destination's alone.
  VariableChoice choice;
  // For a create or remove, only the field that DestinationField gives for the special folder is
  // requested.
  if (order_.currentAction != kFetchVariablesAction) {
    choice.all = false;
    choice.only = DestinationField(order_.specialFolder);
  }
  variables_ =
      ResolveDeploymentVariablesWithRetry(*machine_, interactive_, osFamily_, usedRetry, choice);
  if (usedRetry)
    reports_->AddStatusRow(order_.machine, "Deployment Variables used from Local Computer", "OK");
}

void TShortCutThread::ActionStep() {
  // A fetch writes its rows and ends here; the definition, destination and per-user checks apply
  // only to create and remove.
  if (order_.currentAction == kFetchVariablesAction) {
    const FetchFindings findings{userName_, userDomain_, instUserData_, instUserDataRemote_};
    WriteFetchVariableRows(*machine_, order_.domain, variables_, findings, *reports_);
    return;
  }
  const std::shared_ptr<const tables::Table> definition = reports_->DefinitionRecord();
  const std::string destination = DestinationFolder(order_.specialFolder, variables_);
  // An empty problem means the destination can be used; a per-user folder without a usable user
  // yields a reason, which the action receives with its other inputs.
  const std::string problem =
      PerUserDestinationProblem(*machine_, order_.specialFolder, destination);
  const ShortcutActionInputs inputs{
      order_.currentAction, order_.definitionKind, definition.get(),
      order_.shortcutName,  destination,           problem,
      order_.machine,       order_.domain,         order_.settings.dryRun};
  SettingsGate gate(*reports_, order_.settings);
  // failReason_ is handed to the action, and ClosingSteps reads whatever it holds afterwards.
  RunShortcutAction(p_, inputs, gate, failReason_);
}

void TShortCutThread::HiveUnloadStep() {
  // Only a hive this worker loaded is unloaded; the interactive path never sets hiveLoaded_.
  if (!hiveLoaded_) return;
  std::string failure;
  try {
    // The error is cleared first so that a nonzero code afterwards belongs to the unload. The text
    // falls back to the library's last-error text, then to kHiveUnloadFailed when both are empty.
    platform::SetThreadLastError(0);
    if (!adminlib::UnloadUserHive(*machine_, userSid_)) {
      const platform::WinError code = platform::GetThreadLastError();
      failure = code ? platform::WindowsErrorText(code) : adminlib::GetLastErrorText();
      if (failure.empty()) failure = kHiveUnloadFailed;
    }
  } catch (const std::exception& error) {
    failure = error.what();
  }
  if (failure.empty()) {
    reports_->AddStatusRow(order_.machine, "No Interactive Logon",
                           "Unloading current user registry hive after processing");
    return;
  }
  reports_->AddStatusRow(order_.machine, kHiveUnloadFailed, failure);
  Pane(PaneFor(kHiveUnloadFailed, order_.machine));
  Live(kFailure, kHiveUnloadFailed);
  // The recorded failure joins both parts, for example "Cannot Unload Last User Registry Hive - "
  // followed by the error text, and it replaces any earlier failReason_.
  RecordFailure(Cat(Cat(kHiveUnloadFailed, " - "), failure));
}

void TShortCutThread::ClosingSteps() {
  // The machine's registry connections close before its network session goes.
  Guarded([this] {
    if (machine_) machine_->Close();
    if (local_) local_->Close();
  });
  // The connection is dropped only when the run uses alternate credentials, after the contexts
  // have closed.
  if (order_.settings.useAltCredentials)
    Guarded([this] { DropAltCredentialConnection(p_, order_.machine); });
  // Every machine is counted, failed or not, before the multi-tasking line.
  Guarded([this] { reports_->MachineProcessed(order_.machine); });
  // With one thread the pane and live texts have already told the story, so no closing line is
  // added.
  if (SingleThread()) return;
  Guarded([this] {
    // Any recorded failure, even one that did not stop the steps, turns the closing line into a
    // failure with that text.
    if (failReason_ == kNoError)
      reports_->AddMultiTaskingResult(order_.domain, order_.machine, kSuccess,
                                      Cat(order_.actionText, " - Finished"));
    else
      reports_->AddMultiTaskingResult(order_.domain, order_.machine, kFailure, failReason_);
  });
}

void TShortCutThread::Abort(std::string_view status, std::string_view pane, std::string_view live,
                            std::string_view failText, bool allActionsAborted) {
  // goOn_ is cleared before any report, so the pipeline stops even when a report below throws into
  // Execute's handler.
  goOn_ = false;
  reports_->AddStatusRow(order_.machine, status, kOperationAborted);
  Pane(PaneFor(pane, order_.machine));
  Live(kFailure, live);
  if (allActionsAborted) Live(kFailure, kAllActionsAborted);
  RecordFailure(failText);
}

void TShortCutThread::RecordFailure(std::string_view failText) {
  // Each call overwrites failReason_ and adds a failed-computer row, so a machine can get several
  // rows; for example, a failed registry-service start followed by a failed hive unload gives two.
  failReason_ = failText;
  reports_->AddFailedComputer(kFailedComputerProvider, order_.domain, order_.machine, failReason_,
                              order_.currentAction);
}

void TShortCutThread::Pane(std::string_view text) {
  if (SingleThread()) reports_->ShowStatusPane(text);
}

void TShortCutThread::Live(int mark, std::string_view text) {
  if (order_.settings.liveResults && SingleThread())
    reports_->AddLiveResult(order_.domain, order_.machine, mark, text);
}

}  // namespace lw::engine
