#include "app/cli/ActionCommand.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <stop_token>
#include <system_error>
#include <thread>

#include "app/cli/DefinitionAccess.h"
#include "app/cli/InterruptWatcher.h"
#include "app/cli/MachineQueue.h"
#include "app/cli/OutputFiles.h"
#include "app/cli/RunPlatform.h"
#include "app/cli/RunPrinter.h"
#include "app/cli/RunRecorder.h"
#include "app/cli/RunReport.h"
#include "app/results/ReApply.h"
#include "app/results/ResultExport.h"
#include "app/results/RunTables.h"
#include "app/run/OwnerThread.h"
#include "app/run/RunController.h"
#include "app/run/RunTexts.h"
#include "app/settings/ProgramFolder.h"
#include "app/settings/ProgramSettings.h"
#include "definitions/DefinitionFields.h"
#include "definitions/DefinitionRecord.h"
#include "engine/credentials/AltCredentials.h"
#include "engine/credentials/AltCredentialsFile.h"
#include "platform/Platform.h"

namespace lw::app::cli {
namespace {

std::string_view ActionWord(std::string_view keyword) {
  if (keyword == kCreateShortcutKeyword) return "create";
  if (keyword == kRemoveShortcutKeyword) return "remove";
  return "fetch";
}

/// The program's message texts use a lone carriage return as their line break.
std::string WithLineBreaks(std::string_view text) {
  std::string shown(text);
  for (char& c : shown)
    if (c == '\r') c = '\n';
  return shown;
}

/// The queue the options describe; the keyword of a re-apply comes from its list.
void FillQueue(const ActionOptions& options, platform::Platform& platform, tables::Table& queue,
               std::string& keyword) {
  if (!options.reapplyFile.empty()) {
    tables::Table failed(FailedComputersFields());
    LoadFailedComputersFile(failed, options.reapplyFile);
    const ReApplyResult reapplied = ReApplyFailedComputers(failed, queue);
    if (!reapplied.ok()) throw UsageError(options.reapplyFile + ": " + reapplied.error);
    if (reapplied.action == ReApplyAction::None && !queue.IsEmpty())
      throw UsageError(options.reapplyFile + ": the list's action \"" + reapplied.keyword +
                       "\" is none of CREATESHORTCUT, REMOVESHORTCUT, FETCHVARIABLES");
    keyword = reapplied.keyword;
  } else {
    if (!options.queueFile.empty()) LoadMachineQueueFile(queue, options.queueFile);
    std::vector<QueuedMachine> machines;
    for (const std::string& text : options.machines)
      machines.push_back(ParseMachineArgument(text, options.domain));
    if (options.allLabMachines) {
      if (!platform.lab) throw UsageError("--all-lab-machines needs a lab: give --lab DIR");
      const std::vector<QueuedMachine> lab = LabMachines(*platform.lab);
      machines.insert(machines.end(), lab.begin(), lab.end());
    }
    AppendMachines(queue, machines);
  }
  if (queue.IsEmpty()) throw UsageError(WithLineBreaks(kEmptyQueueWarning));
}

/// The chosen definition of a create or remove, as the picker hands it to the run.
void ChooseDefinition(const ActionOptions& options, const std::filesystem::path& programFolder,
                      RunRequest& request) {
  if (request.keyword == kFetchVariablesKeyword) return;
  if (options.definition.empty())
    throw UsageError(request.keyword + " needs the definition: give --definition NAME");
  const definitions::DefinitionKind kind = ParseDefinitionKind(options.kind);
  definitions::DefinitionStore store(programFolder);
  LoadDefinitionsForReading(store);
  const std::optional<std::size_t> row =
      FindDefinition(store, kind, options.definition, "--definition");
  if (!row)
    throw UsageError("unknown " + std::string(DefinitionKindWord(kind)) + " definition \"" +
                     options.definition + "\" in " +
                     definitions::DefinitionFile(programFolder, kind).string());
  const tables::Table& table = store.TableOf(kind);
  request.shortcutName = options.definition;
  request.specialFolder = table.TextAt(*row, definitions::kShellSpecialFolder);
  request.definitionKind = static_cast<int>(kind);
  request.definition = definitions::DefinitionRecordCopy(table, *row);
}

constexpr std::string_view kFailedListExtension = ".fcl";

/// failed-<action>-<time>; a run finding it taken adds a number.
std::string DefaultFailedFileStem(std::string_view keyword) {
  const std::time_t now = std::time(nullptr);
  char stamp[32] = "";
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&now));
  return "failed-" + std::string(ActionWord(keyword)) + "-" + stamp;
}

/// The file a path names once links, "." and ".." are resolved, for telling two names of one
/// file apart.
std::filesystem::path Resolved(const std::string& file) {
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::weakly_canonical(file, error);
  return error ? std::filesystem::absolute(file, error).lexically_normal() : resolved;
}

/// No output replaces another output or an input of the run: a results file written over the
/// failed list, or a failed list over the queue it came from, would lose one of them.
void CheckOutputsApart(const ActionOptions& options) {
  struct Named {
    std::string_view option;
    const std::string& file;
  };
  const Named outputs[] = {{"--results", options.resultsFile}, {"--failed", options.failedFile}};
  const Named others[] = {{"--results", options.resultsFile},
                          {"--failed", options.failedFile},
                          {"--queue", options.queueFile},
                          {"the re-applied list", options.reapplyFile}};
  for (const Named& output : outputs) {
    if (output.file.empty()) continue;
    const std::filesystem::path file = Resolved(output.file);
    for (const Named& other : others) {
      if (&other.file == &output.file || other.file.empty() || Resolved(other.file) != file)
        continue;
      throw UsageError(std::string(output.option) + " " + output.file + " is the same file as " +
                       std::string(other.option) + " " + other.file +
                       ": give each output a file of its own");
    }
  }
}

/// Every file the run will write can be written, checked before any machine is touched.
void CheckOutputFiles(const ActionOptions& options, std::string_view keyword) {
  CheckOutputsApart(options);
  if (!options.resultsFile.empty()) CheckOutputFile(options.resultsFile, "--results");
  if (!options.failedFile.empty())
    CheckOutputFile(options.failedFile, "--failed");
  else if (!options.dryRun)
    CheckOutputFile(DefaultFailedFileStem(keyword) + std::string(kFailedListExtension),
                    "the failed computers list (give another with --failed)");
}

/// The list a re-apply takes up: the failures, then each machine the run did not finish (never
/// started, or abandoned by a hard cancel), so one re-apply completes an interrupted run.
void FillFailedListToSave(tables::Table& list, const tables::Table& failedComputers,
                          const RunRecorder& recorder) {
  for (std::size_t row = 0; row < failedComputers.RecordCount(); ++row)
    CopyRow(failedComputers, row, list);
  recorder.Ledger().AppendUnfinished(list);
}

/// What a run is made of, on the heap so that it can outlive RunAction when a worker abandoned
/// by a hard cancel is still in a call.
struct RunParts {
  std::shared_ptr<platform::Platform> platform;
  tables::Table queue{MachineQueueFields()};
  tables::Table altCredentials{engine::AltCredentialFields()};
  tables::Table statusQueue{StatusQueueFields()};
  tables::Table failedComputers{FailedComputersFields()};
  std::optional<RunPrinter> printer;
  std::optional<RunRecorder> recorder;
  TaskQueue owner;
  std::optional<RunController> controller;  // last: goes first
};

/// How long the runner gives abandoned workers to finish their closing steps before it ends
/// without them: well inside the second that a second interrupt promises.
constexpr auto kAbandonedWorkersGrace = std::chrono::milliseconds(400);

/// Runs the owner's tasks until every abandoned worker has gone or the grace has passed; true
/// when none is left.
bool WaitBrieflyForAbandonedWorkers(RunController& controller, TaskQueue& owner) {
  const auto deadline = std::chrono::steady_clock::now() + kAbandonedWorkersGrace;
  // Wakes the owner at the deadline, since nothing else may post by then.
  std::jthread waker([&owner, deadline](std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    wake.wait_until(lock, stop, deadline, [] { return false; });
    owner.Post([] {});
  });
  owner.RunUntil([&] {
    return controller.AbandonedWorkers() == 0 || std::chrono::steady_clock::now() >= deadline;
  });
  return controller.AbandonedWorkers() == 0;
}

std::atomic<bool> workersLeftRunning{false};

}  // namespace

bool WorkersLeftRunning() {
  return workersLeftRunning.load();
}

int RunAction(CliContext& context, const ActionOptions& options) {
  if (!options.resultsFile.empty() && !ExportFormatFor(options.resultsFile))
    throw UsageError(options.resultsFile + ": unknown results format (use .sti, .csv or .json)");
  if (options.overrides.threads) ApplyOverrides({}, options.overrides);  // checks the range early

  const std::shared_ptr<platform::Platform> platform = OpenRunPlatform(context);
  platform::SetDefaultPlatform(platform);
  const std::filesystem::path programFolder =
      ResolveProgramFolder(context.global.programFolder, context.commandLine);

  // Everything a worker may still touch after a hard cancel; left alive when one is still in a
  // call as the runner ends (see WorkersLeftRunning).
  auto parts = std::make_unique<RunParts>();
  parts->platform = platform;
  tables::Table& queue = parts->queue;
  RunRequest request;
  request.keyword = options.keyword;
  FillQueue(options, *platform, queue, request.keyword);
  ChooseDefinition(options, programFolder, request);

  const SettingsReadResult stored = ReadProgramSettings(*platform->preferences);
  if (!stored.ok()) context.err << WithLineBreaks(stored.error) << '\n';
  if (!stored.warning.empty())
    context.err << "linkwright-cli: settings: " << stored.warning << '\n';
  const ProgramSettings settings = ApplyOverrides(stored.settings, options.overrides);
  request.settings = ToWorkerSettings(settings);
  request.settings.dryRun = options.dryRun;
  request.queueEcho = !options.noQueueEcho;
  CheckOutputFiles(options, request.keyword);

  tables::Table& altCredentials = parts->altCredentials;
  const engine::AltCredentialsLoadResult loaded =
      engine::LoadAltCredentials(*platform, altCredentials, programFolder);
  // Said once here, or every machine of the domain would fail without a reason.
  if (settings.useAltCredentials) {
    for (const std::string& warning : loaded.warnings)
      context.err << "linkwright-cli: alternate credentials: " << WithLineBreaks(warning) << '\n';
  }
  tables::Table& statusQueue = parts->statusQueue;
  tables::Table& failedComputers = parts->failedComputers;

  const bool json = context.global.json;
  if (!json)
    context.out << request.keyword
                << (request.shortcutName.empty() ? "" : " \"" + request.shortcutName + "\"")
                << " on " << queue.RecordCount() << " machine(s) with " << settings.multiThreads
                << " worker(s)" << (options.dryRun ? ", dry run: no machine is changed" : "")
                << '\n'
                << std::flush;

  parts->printer.emplace(context.out, context.err, !json, context.progressBar);
  RunPrinter& printer = *parts->printer;
  parts->recorder.emplace(statusQueue, failedComputers, queue, printer, options.dryRun);
  RunRecorder& recorder = *parts->recorder;
  TaskQueue& owner = parts->owner;
  bool cancelled = false;
  bool hardCancelled = false;
  const auto began = std::chrono::steady_clock::now();
  {
    RunController& controller = parts->controller.emplace(
        *platform, RunTables{queue, statusQueue, failedComputers, altCredentials}, owner, recorder);
    if (!controller.Start(request))
      throw UsageError("the run could not start (action \"" + request.keyword + "\")");
    {
      InterruptWatcher watcher([&](int count) {
        owner.Post([&, count] {
          cancelled = true;
          printer.ClearProgress();
          if (count == 1) {
            context.err << "Cancelling: the running machines finish, no further machine starts. "
                           "Press Ctrl-C again to abandon them.\n";
            controller.Cancel(CancelMode::Normal);
          } else if (count == 2) {
            context.err << "Cancelling hard: the running machines are abandoned.\n";
            hardCancelled = true;
            recorder.SetAbandoning(true);
            controller.Cancel(CancelMode::Hard);
            recorder.SetAbandoning(false);
          }
        });
      });
      owner.RunUntil([&] { return !controller.ProcessingActive(); });
    }
    if (hardCancelled && !WaitBrieflyForAbandonedWorkers(controller, owner)) {
      // A worker is still in a call that may take long: the runner does not wait for it. Its
      // parts stay alive for it, and the process ends once the outputs are written.
      RunParts* leftRunning = parts.release();
      static_cast<void>(leftRunning);
      workersLeftRunning.store(true);
    } else {
      controller.WaitForAbandonedWorkers();
      owner.RunPending();
    }
  }
  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - began;
  printer.ClearProgress();

  RunFacts facts;
  facts.keyword = request.keyword;
  facts.definitionName = request.shortcutName;
  if (request.definition)
    facts.definitionKind =
        DefinitionKindWord(static_cast<definitions::DefinitionKind>(request.definitionKind));
  facts.threads = settings.multiThreads;
  facts.liveResults = settings.liveResults;
  facts.cancelled = cancelled;
  facts.dryRun = options.dryRun;
  const RunSummary summary = Summarize(recorder.Outcomes(), elapsed.count());

  int exitCode = summary.AllSucceeded() ? kExitSuccess : kExitSomeFailed;
  const auto outputFailed = [&](const std::string& message) {
    context.err << "linkwright-cli: " << message << '\n';
    facts.errors.push_back(message);
    exitCode = kExitOutputFailed;
  };
  tables::Table failedList(FailedComputersFields());
  FillFailedListToSave(failedList, failedComputers, recorder);
  // An explicitly named list is always written, so a script finds it; the default one only
  // when there is something to re-apply, under a name no earlier list has.
  if (!options.failedFile.empty() || (!failedList.IsEmpty() && !options.dryRun)) {
    std::filesystem::path file = options.failedFile;
    bool created = false;
    try {
      if (file.empty()) {
        file = CreateNewFile({}, DefaultFailedFileStem(request.keyword), kFailedListExtension);
        created = true;
      }
      failedList.SaveToFile(file);
      facts.failedComputersFile = file.string();
    } catch (const std::exception& error) {
      std::error_code ignored;
      if (created) std::filesystem::remove(file, ignored);
      outputFailed(file.string() + ": the failed computers cannot be saved (" + error.what() + ")");
    }
  }
  if (!options.resultsFile.empty()) {
    try {
      ExportTable(statusQueue, options.resultsFile);
      facts.resultsFile = options.resultsFile;
    } catch (const std::exception& error) {
      outputFailed(error.what());
    }
  }

  if (json) {
    context.out << RunDocument(facts, recorder.Outcomes(), summary).dump(2) << '\n';
  } else {
    PrintSummary(context.out, summary, facts);
    if (facts.failedComputersFile && !failedList.IsEmpty())
      context.out << "Failed computers: " << *facts.failedComputersFile << '\n';
    if (facts.resultsFile) context.out << "Detailed results: " << *facts.resultsFile << '\n';
  }
  return exitCode;
}

}  // namespace lw::app::cli
