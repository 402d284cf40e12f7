#include "app/run/RunController.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "app/results/RunTables.h"
#include "app/run/MachineOutcome.h"
#include "app/run/RunTexts.h"
#include "app/run/ThreadReaper.h"
#include "discovery/Ping.h"
#include "discovery/QueueEcho.h"
#include "engine/credentials/AltCredentials.h"
#include "engine/worker/ShortCutThread.h"

namespace lw::app {
namespace {

constexpr int kMinWorkers = 1;
constexpr int kMaxWorkers = 30;

}  // namespace

/// The run's state. Workers hold it weakly: a task posted by a worker after the controller has
/// gone finds nothing and does nothing.
struct RunController::Impl : std::enable_shared_from_this<RunController::Impl> {
  class Channel;
  struct Worker {
    std::uint64_t id = 0;
    std::string domain;
    std::string machine;
    std::shared_ptr<Channel> channel;
    std::unique_ptr<engine::TShortCutThread> thread;
  };

  Impl(platform::Platform& p, RunTables t, OwnerThread& o, RunView& v)
      : platform(p), tables(t), owner(o), view(v) {}

  bool Start(const RunRequest& request);
  void FillWorkerPool(std::string_view caption);
  std::optional<std::size_t> NextQueueRow() const;
  void WorkerEnded(std::uint64_t id);
  void Release(Worker& worker);
  void Reaped(const Worker& worker);
  void EndRun();
  void Cancel(CancelMode mode);
  void StartQueueEcho();
  void StopQueueEcho();
  bool Accepts(std::uint64_t id) const;

  platform::Platform& platform;
  RunTables tables;
  OwnerThread& owner;
  RunView& view;

  RunRequest request;
  bool active = false;
  int maxWorkers = 1;
  int finished = 0;
  int processed = 0;  // machines whose pipeline has ended in this run
  std::string lastFinishedMachine;
  std::uint64_t nextId = 1;
  std::vector<Worker> running;    // in start order
  std::vector<Worker> abandoned;  // hard-cancelled, still finishing their closing steps
  ThreadReaper reaper;            // joins the threads of workers that said they are done
  std::shared_ptr<discovery::QueueEcho> queueEcho;  // the run's echo of its queue, if any

  // The queue cursor: the row of the last started worker (found again by bookmark, so rows
  // added or removed elsewhere in the queue during a run do not shift it) and whether it was
  // moved past the last row for good.
  std::optional<tables::Bookmark> lastStarted;
  std::size_t lastStartedIndex = 0;
  bool pastEnd = false;
};

/// A worker's way to the owner thread. Each report becomes one posted task, delivered only
/// while the worker still belongs to the run; the lookups a worker needs at once are answered
/// on its own thread.
class RunController::Impl::Channel : public engine::WorkerReports {
 public:
  Channel(std::weak_ptr<Impl> impl, std::uint64_t id, OwnerThread& owner,
          std::shared_ptr<const tables::Table> definition, tables::Table& altCredentials)
      : impl_(std::move(impl)),
        id_(id),
        owner_(owner),
        definition_(std::move(definition)),
        altCredentials_(altCredentials) {}

  void Abandon() { abandoned_ = true; }

  void AddStatusRow(std::string_view machine, std::string_view status,
                    std::string_view description) override {
    // The action's own row, the first after the link report, carries what it did to the link.
    std::string change;
    std::string path;
    if (changeRowPending_) {
      changeRowPending_ = false;
      change = ChangeLabel(change_.effect, change_.dryRun);
      path = change_.path;
    }
    Deliver([machine = std::string(machine), status = std::string(status),
             description = std::string(description), change = std::move(change),
             path = std::move(path)](Impl& run) {
      AppendStatusRow(run.tables.statusQueue, machine, status, description, change, path);
      run.view.StatusRowAdded();
    });
  }
  void ShowStatusPane(std::string_view text) override {
    Deliver([text = std::string(text)](Impl& run) { run.view.StatusPane(text); });
  }
  void AddLiveResult(std::string_view domain, std::string_view machine, int mark,
                     std::string_view liveText) override {
    std::string text(liveText);
    if (settling_ && !liveSettled_ && mark == kFailureMark) {
      liveSettled_ = true;
      mark = kSuccessMark;
      text = ChangeText(change_.effect, change_.path, change_.dryRun);
    }
    Deliver([domain = std::string(domain), machine = std::string(machine), mark,
             text = std::string(text)](Impl& run) {
      run.view.LiveResult(domain, machine, mark, text);
    });
  }
  void AddFailedComputer(std::string_view provider, std::string_view domain,
                         std::string_view machine, std::string_view failReason,
                         std::string_view action) override {
    // A remove that found no link has nothing left to do: the machine is done, not failed, so
    // its action's failure row is no failed computer (its detailed-results row stays).
    if (settling_ && !failedSettled_) {
      failedSettled_ = true;
      return;
    }
    failed_ = true;
    const bool known = change_.effect != engine::LinkEffect::None;
    Deliver([provider = std::string(provider), domain = std::string(domain),
             machine = std::string(machine), failReason = std::string(failReason),
             action = std::string(action),
             change = std::string(known ? ChangeLabel(change_.effect, change_.dryRun) : ""),
             path = known ? change_.path : std::string()](Impl& run) {
      AppendFailedComputer(run.tables.failedComputers, provider, domain, machine, failReason,
                           action, change, path);
      run.view.FailedComputerAdded();
    });
  }
  void ReportLinkChange(std::string_view domain, std::string_view machine,
                        const engine::LinkChange& change) override {
    change_ = change;
    changeRowPending_ = true;
    // A dry run reports no failure for it: nothing to settle.
    settling_ = change.effect == engine::LinkEffect::Absent && !change.dryRun && !failed_;
    Deliver([domain = std::string(domain), machine = std::string(machine), change](Impl& run) {
      run.view.LinkChanged(domain, machine, change);
    });
  }
  void AddMultiTaskingResult(std::string_view domain, std::string_view machine, int mark,
                             std::string_view closingText) override {
    std::string text(closingText);
    if (failedSettled_ && !failed_ && mark == kFailureMark) {
      mark = kSuccessMark;
      text = ChangeText(change_.effect, change_.path, change_.dryRun);
    }
    Deliver([domain = std::string(domain), machine = std::string(machine), mark,
             text = std::string(text)](Impl& run) {
      run.view.MultiTaskingResult(domain, machine, mark, text);
    });
  }
  void AddVariableRow(std::string_view domain, std::string_view machine, std::string_view value,
                      std::string_view variable) override {
    Deliver([domain = std::string(domain), machine = std::string(machine),
             value = std::string(value), variable = std::string(variable)](Impl& run) {
      run.view.VariableRow(domain, machine, variable, value);
    });
  }
  std::optional<engine::AltCredential> FindAlternateCredential(std::string_view domain) override {
    // The table's lock makes the search and the read one unit against the owner's edits.
    return engine::FindAlternateCredential(altCredentials_, domain);
  }
  std::shared_ptr<const tables::Table> DefinitionRecord() override { return definition_; }
  void MachineProcessed(std::string_view machine) override {
    // Counted on the owner thread, so a worker abandoned meanwhile never counts in a run.
    Deliver([machine = std::string(machine)](Impl& run) {
      const int count = ++run.processed;
      const std::size_t rows = run.tables.queue.RecordCount();
      const int percent = rows == 0 ? 100 : static_cast<int>(count * 100LL / rows);
      run.view.Progress(std::min(percent, 100));
      run.lastFinishedMachine = machine;
    });
  }
  void WorkerDone() override {
    owner_.Post([impl = impl_, id = id_] {
      if (const std::shared_ptr<Impl> run = impl.lock()) run->WorkerEnded(id);
    });
  }

 private:
  template <typename Report>
  void Deliver(Report report) {
    if (abandoned_) return;
    owner_.Post([impl = impl_, id = id_, report = std::move(report)] {
      const std::shared_ptr<Impl> run = impl.lock();
      // A worker reported done (hard cancel) has no say in the run any more.
      if (run && run->Accepts(id)) report(*run);
    });
  }

  // The worker's own reports, in its order: touched only on its thread.
  engine::LinkChange change_;
  bool changeRowPending_ = false;  // the next detailed-results row is the action's
  bool settling_ = false;          // the link was absent before any failure
  bool liveSettled_ = false;
  bool failedSettled_ = false;
  bool failed_ = false;  // a failed-computer row was reported

  const std::weak_ptr<Impl> impl_;
  const std::uint64_t id_;
  OwnerThread& owner_;
  const std::shared_ptr<const tables::Table> definition_;
  tables::Table& altCredentials_;
  std::atomic<bool> abandoned_{false};
};

bool RunController::Impl::Start(const RunRequest& runRequest) {
  if (active || tables.queue.IsEmpty() || ActionCaption(runRequest.keyword).empty()) return false;
  request = runRequest;
  maxWorkers = std::clamp(request.settings.multiThreads, kMinWorkers, kMaxWorkers);
  request.settings.multiThreads = maxWorkers;
  view.StatusPane(RunTextsFor(request.keyword).statusText);
  view.Progress(0);
  active = true;
  tables.statusQueue.EmptyTable();
  tables.failedComputers.EmptyTable();
  lastStarted.reset();
  pastEnd = false;
  finished = 0;
  processed = 0;
  view.RunStarted({.keyword = request.keyword,
                   .liveResults = request.settings.liveResults,
                   .maxWorkers = maxWorkers,
                   .dryRun = request.settings.dryRun});
  if (request.settings.alwaysPing && request.queueEcho) StartQueueEcho();
  FillWorkerPool(FirstBatchCaption(request.keyword));
  return true;
}

std::optional<std::size_t> RunController::Impl::NextQueueRow() const {
  if (pastEnd) return std::nullopt;
  std::size_t next = 0;
  if (lastStarted) {
    const std::optional<std::size_t> at = tables.queue.IndexOf(*lastStarted);
    next = at ? *at + 1 : lastStartedIndex;  // a removed row leaves its place to the next one
  }
  if (next >= tables.queue.RecordCount()) return std::nullopt;
  return next;
}

void RunController::Impl::FillWorkerPool(std::string_view caption) {
  while (static_cast<int>(running.size()) < maxWorkers) {
    const std::optional<std::size_t> row = NextQueueRow();
    if (!row) return;
    Worker worker;
    worker.id = nextId++;
    worker.machine = tables.queue.TextAt(*row, kMachineNameField);
    worker.domain = tables.queue.TextAt(*row, kDomainNameField);
    worker.channel = std::make_shared<Channel>(weak_from_this(), worker.id, owner,
                                               request.definition, tables.altCredentials);
    engine::WorkerOrder order{worker.machine,         worker.domain,        std::string(caption),
                              request.keyword,        request.shortcutName, request.specialFolder,
                              request.definitionKind, request.settings,     queueEcho};
    worker.thread =
        std::make_unique<engine::TShortCutThread>(platform, std::move(order), worker.channel);

    lastStarted = tables.queue.BookmarkAt(*row);
    lastStartedIndex = *row;

    running.push_back(std::move(worker));
    view.WorkerStarted(running.back().domain, running.back().machine);
    running.back().thread->Start();
  }
}

bool RunController::Impl::Accepts(std::uint64_t id) const {
  return std::any_of(running.begin(), running.end(),
                     [id](const Worker& worker) { return worker.id == id; });
}

void RunController::Impl::WorkerEnded(std::uint64_t id) {
  auto found = std::find_if(running.begin(), running.end(),
                            [id](const Worker& worker) { return worker.id == id; });
  if (found != running.end()) {
    Worker worker = std::move(*found);
    running.erase(found);
    Release(worker);
    Reaped(worker);
    return;
  }
  // An abandoned worker has finished its closing steps: it can go now.
  auto gone = std::find_if(abandoned.begin(), abandoned.end(),
                           [id](const Worker& worker) { return worker.id == id; });
  if (gone != abandoned.end()) {
    Release(*gone);
    abandoned.erase(gone);
  }
}

void RunController::Impl::Release(Worker& worker) {
  // Its done is its last report, but its thread may not have ended yet: the reaper waits for
  // it, so the owner thread never does.
  std::shared_ptr<engine::TShortCutThread> thread = std::move(worker.thread);
  reaper.Add([thread] { thread->Join(); });
}

void RunController::Impl::Reaped(const Worker& worker) {
  view.WorkerReaped(worker.domain, worker.machine);
  if (!ActionCaption(request.keyword).empty()) FillWorkerPool(ActionCaption(request.keyword));
  ++finished;
  view.ProcessingLabel("Successfull Processing: " + lastFinishedMachine + " - " +
                       std::to_string(finished) + " of " +
                       std::to_string(tables.queue.RecordCount()));
  if (running.empty()) EndRun();
}

void RunController::Impl::StartQueueEcho() {
  std::vector<std::string> machines;
  machines.reserve(tables.queue.RecordCount());
  for (std::size_t row = 0; row < tables.queue.RecordCount(); ++row)
    machines.push_back(tables.queue.TextAt(row, kMachineNameField));
  queueEcho = std::make_shared<discovery::QueueEcho>(platform, std::move(machines),
                                                     discovery::kWorkerPingTimeoutMs);
}

void RunController::Impl::StopQueueEcho() {
  if (!queueEcho) return;
  queueEcho->Stop();
  // Its thread ends within moments; the reaper waits for it, so the owner thread never does.
  reaper.Add([echo = std::move(queueEcho)]() mutable { echo.reset(); });
}

void RunController::Impl::EndRun() {
  StopQueueEcho();
  lastStarted.reset();
  pastEnd = false;
  view.StatusPane("");
  active = false;
  view.Progress(0);
  finished = 0;
  processed = 0;
  view.ProcessingLabel("");
  view.RunEnded();
}

void RunController::Impl::Cancel(CancelMode mode) {
  if (!active) return;
  pastEnd = true;
  StopQueueEcho();  // no machine is started any more that would take its result
  if (mode == CancelMode::Normal) return;  // workers finish their machines; none follow
  // Last started first: each is reported done now and finishes its closing steps alone.
  while (!running.empty()) {
    Worker worker = std::move(running.back());
    running.pop_back();
    worker.channel->Abandon();
    abandoned.push_back(std::move(worker));
    Reaped(abandoned.back());
  }
}

RunController::RunController(platform::Platform& platform, RunTables tables, OwnerThread& owner,
                             RunView& view)
    : impl_(std::make_shared<Impl>(platform, tables, owner, view)) {}

RunController::~RunController() {
  impl_->pastEnd = true;
  impl_->StopQueueEcho();
  for (Impl::Worker& worker : impl_->running)
    worker.thread->Join();
  WaitForAbandonedWorkers();
}

bool RunController::Start(const RunRequest& request) {
  return impl_->Start(request);
}
void RunController::Cancel(CancelMode mode) {
  impl_->Cancel(mode);
}
bool RunController::ProcessingActive() const {
  return impl_->active;
}
std::size_t RunController::RunningWorkers() const {
  return impl_->running.size();
}
std::size_t RunController::AbandonedWorkers() const {
  return impl_->abandoned.size();
}
int RunController::FinishedCount() const {
  return impl_->finished;
}
int RunController::MaxWorkers() const {
  return impl_->maxWorkers;
}
const std::string& RunController::CurrentAction() const {
  return impl_->request.keyword;
}
const std::string& RunController::LastFinishedMachine() const {
  return impl_->lastFinishedMachine;
}

void RunController::WaitForAbandonedWorkers() {
  for (Impl::Worker& worker : impl_->abandoned)
    worker.thread->Join();
  impl_->abandoned.clear();
  impl_->reaper.Drain();
}

}  // namespace lw::app
