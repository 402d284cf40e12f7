/*
 * Lists the red machines from the shared machine store and runs background work on them: a ping
 * run driven by a QTimer, or a rescan thread, never both at once. Each ping tick that starts a
 * round spawns a short std::thread that pings every target; each answer line is posted back to the
 * owner thread and appended to that row's Ping Result. A generation counter shared with those
 * posted tasks lets StopPinging discard answers from an abandoned round. A refresh hands the
 * chosen ids to TRescanRedMachinesThread. Its RefreshReports relays progress to the window, and
 * its Finished report triggers RefreshEnded, which updates the rows and notifies the store's
 * listeners.
 */
#include "gui/window/machines/DisconnectedMachinesWindow.h"

#include <QBoxLayout>
#include <QMenu>
#include <QTreeView>
#include <algorithm>
#include <mutex>

#include "adminlib/MessageDialogs.h"
#include "discovery/machines/RedReason.h"
#include "discovery/tools/ToolLists.h"
#include "discovery/tree/MachineTree.h"
#include "gui/window/PageHeader.h"
#include "gui/window/machines/UserPasswordDialog.h"

namespace lw::app::ui {
namespace {

constexpr const char* kPingResult = "Ping Result";
/// Why the machine is red (which check of its last scan failed), or that a refresh reached it.
constexpr const char* kWhyRed = "Why Red";
/// Room for every line of a run (four echoes a machine), so the last answers are not cut off.
constexpr std::uint32_t kPingResultWidth = 1024;
/// The image the list starts its rows with; a machine that answers a refresh gets the tree's
/// reachable-machine image.
constexpr std::int32_t kListImage = 32;

// The escaped backslashes give two literal backslashes, so machine PC1 yields "Processing:
// <RED>\\PC1</RED>".
std::string ProcessingText(std::string_view machine) {
  return "Processing: <RED>\\\\" + std::string(machine) + "</RED>";
}

}  // namespace

/// The refresh thread's reports: texts and progress go to the window on its thread; the records
/// it rewrote are gathered, and the tree is brought up to date with them once it has ended.
class DisconnectedMachinesWindow::RefreshReports : public discovery::LoaderReports {
 public:
  RefreshReports(app::OwnerThread& owner, DisconnectedMachinesWindow& window)
      : owner_(owner), window_(window) {}
  // Called from the refresh thread; only the percent is captured, and the widget update runs on
  // the owner thread.
  void Progress(int percent) override {
    owner_.Post([&window = window_, percent] { window.ProcessProgress(percent); });
  }
  // Network status texts are not shown in this window.
  void NetworkStatus(std::string_view) override {}
  void MachineStage(discovery::LoaderStage stage, std::string_view text) override {
    // Only the Starting stage is shown, giving one message per machine; other stages are ignored.
    if (stage != discovery::LoaderStage::Starting) return;
    owner_.Post([&window = window_, message = "Processing: <RED>" + std::string(text) + "</RED>"] {
      window.ProcessMessage(message);
    });
  }
  void RecordsChanged(std::vector<std::int32_t> ids) override {
    // RecordsChanged arrives from the refresh thread while Changed is read on the owner thread,
    // hence the mutex. Duplicates are kept as reported.
    const std::lock_guard lock(mutex_);
    changed_.insert(changed_.end(), ids.begin(), ids.end());
  }
  void Finished(const discovery::LoaderSummary&) override {
    // RefreshEnded then runs on the owner thread, where it joins the refresh thread.
    owner_.Post([&window = window_] { window.RefreshEnded(); });
  }
  /// Every record changed so far (all of them once the thread has ended).
  std::vector<std::int32_t> Changed() {
    const std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so the caller holds no reference into the shared
    // vector.
    return changed_;
  }

 private:
  app::OwnerThread& owner_;
  DisconnectedMachinesWindow& window_;
  std::mutex mutex_;
  std::vector<std::int32_t> changed_;
};

DisconnectedMachinesWindow::DisconnectedMachinesWindow(const MachineToolsContext& context,
                                                       QWidget* parent)
    : ProcessedMachinesWindow(parent), context_(context) {
  setObjectName(QStringLiteral("TMachineDisconnectedMachinesForm"));
  setWindowTitle(QStringLiteral("Disconnected Machines"));
  setWindowModality(Qt::ApplicationModal);
  SetSource({{"ID", tables::FieldType::Integer, 0},
             {"ImageIndex", tables::FieldType::Integer, 0},
             {"ProviderName", tables::FieldType::String, 60},
             {"DomainName", tables::FieldType::String, 60},
             {"MachineName", tables::FieldType::String, 60},
             {"Description", tables::FieldType::String, 80},
             {kWhyRed, tables::FieldType::String, 255},
             {kPingResult, tables::FieldType::String, kPingResultWidth}},
            // The image index stays in the list for the program; the user sees the reason.
            {{"MachineName", QStringLiteral("Machine")},
             {"DomainName", QStringLiteral("Domain")},
             {kWhyRed, QStringLiteral("Why Red")},
             {"Description", QStringLiteral("Description")},
             {kPingResult, QStringLiteral("Ping Result")},
             {"ProviderName", QStringLiteral("Provider")}},
            kPingResult);
  topArea()->addWidget(
      new PageHeader("Disconnected Machines", "Display all disconnected machines.", this));
  // Its state is read only when a refresh starts; it sits first in the button row.
  manual_ = new QCheckBox(QStringLiteral("&Attempt manual connection on Refresh failure"), this);
  buttonRow()->insertWidget(0, manual_);

  refreshAll_ = new QAction(QStringLiteral("Refresh &All"), this);
  refreshSelected_ = new QAction(QStringLiteral("Refresh &Selected"), this);
  pingAll_ = new QAction(QStringLiteral("&Ping All"), this);
  pingSelected_ = new QAction(QStringLiteral("Ping Selected"), this);
  grid()->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // With ActionsContextMenu, the grid's pop-up menu is exactly the actions added below, in this
  // order, with a separator between the refresh and ping actions.
  grid()->setContextMenuPolicy(Qt::ActionsContextMenu);
  grid()->addAction(refreshAll_);
  grid()->addAction(refreshSelected_);
  auto* separator = new QAction(this);
  separator->setSeparator(true);
  grid()->addAction(separator);
  grid()->addAction(pingAll_);
  grid()->addAction(pingSelected_);
  connect(refreshAll_, &QAction::triggered, this, [this] { Refresh(true); });
  connect(refreshSelected_, &QAction::triggered, this, [this] { Refresh(false); });
  connect(pingAll_, &QAction::triggered, this, [this] { Ping(true); });
  connect(pingSelected_, &QAction::triggered, this, [this] { Ping(false); });
  connect(grid()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          &DisconnectedMachinesWindow::UpdateActions);
  // Each timeout calls PingTick, and PingRun decides whether that tick waits, starts a round or
  // ends the run.
  timer_.setInterval(discovery::PingRun::kTickMs);
  connect(&timer_, &QTimer::timeout, this, &DisconnectedMachinesWindow::PingTick);
  // The default prompt shows the modal user/password dialog. The user name is trimmed; the
  // password is kept exactly as typed. SetCredentialsPrompt can replace this.
  prompt_ = [this]() -> std::optional<std::pair<std::string, std::string>> {
    UserPasswordDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return std::make_pair(dialog.userName()->text().trimmed().toStdString(),
                          dialog.password()->text().toStdString());
  };
  resize(900, 460);
  // Reload comes after the actions exist, because it ends by calling UpdateActions.
  Reload();
}

DisconnectedMachinesWindow::~DisconnectedMachinesWindow() {
  // Stopping the ping run joins any round thread; a running refresh is then asked to stop and
  // joined. Neither worker thread is left running when the members are destroyed.
  StopPinging();
  if (refresh_) {
    refresh_->RequestStop();
    refresh_->Join();
  }
}

void DisconnectedMachinesWindow::Reload() {
  tables::Table& table = list();
  tables::ControlsDisabled quiet(table);
  // The list is rebuilt from scratch, dropping earlier ping results and reasons.
  table.EmptyTable();
  const auto guard = context_.machines->Guard();
  for (const std::int32_t id : discovery::DisconnectedMachineIds(*context_.machines)) {
    // The lookup result is used unchecked. This relies on each id from DisconnectedMachineIds
    // being found while the same guard is held.
    const discovery::MachineRecord record = *context_.machines->Find(id);
    table.Append();
    table.FieldByName("ID").SetAsInteger(id);
    table.FieldByName("ImageIndex").SetAsInteger(kListImage);
    table.FieldByName("ProviderName").SetAsString(record.provider);
    table.FieldByName("DomainName").SetAsString(record.domain);
    table.FieldByName("MachineName").SetAsString(record.machine);
    table.FieldByName("Description").SetAsString(record.description);
    table.FieldByName(kWhyRed).SetAsString(discovery::RedMachineReason(record));
    table.FieldByName(kPingResult).SetAsString("");
  }
  UpdateActions();
}

void DisconnectedMachinesWindow::UpdateActions() {
  // All four actions stay disabled while either job runs. The "All" actions need at least one row,
  // and the "Selected" ones need a selection.
  const bool idle = !pinging() && !refreshing();
  // sourceTable() is tested before list() dereferences it.
  const bool rows = sourceTable() && !list().IsEmpty();
  const bool selected = !SelectedTableRows().empty();
  refreshAll_->setEnabled(idle && rows);
  refreshSelected_->setEnabled(idle && selected);
  pingAll_->setEnabled(idle && rows);
  pingSelected_->setEnabled(idle && selected);
}

std::vector<std::int32_t> DisconnectedMachinesWindow::ChosenIds(bool all) {
  tables::Table& table = list();
  std::vector<std::size_t> rows;
  if (all) {
    for (std::size_t r = 0; r < table.RecordCount(); ++r)
      rows.push_back(r);
  } else {
    rows = SelectedTableRows();
  }
  std::vector<std::int32_t> ids;
  for (const std::size_t r : rows) {
    // Rows past the end are skipped. The ID text is parsed back to an integer, so "17" gives 17.
    if (r < table.RecordCount())
      ids.push_back(static_cast<std::int32_t>(std::stoi(table.TextAt(r, "ID"))));
  }
  return ids;
}

std::optional<std::size_t> DisconnectedMachinesWindow::RowOfId(std::int32_t id) {
  tables::Table& table = list();
  for (std::size_t r = 0; r < table.RecordCount(); ++r) {
    // Linear search comparing the ID field's text with the decimal form of id. The first match
    // wins, and nullopt means the machine is not in the list.
    if (table.TextAt(r, "ID") == std::to_string(id)) return r;
  }
  return std::nullopt;
}

// ---- The ping run ----

void DisconnectedMachinesWindow::Ping(bool all) {
  // Ignored while either job runs, so a second run cannot start over the first.
  if (pinging() || refreshing()) return;
  const std::vector<std::int32_t> ids = ChosenIds(all);
  if (ids.empty()) return;
  SetBusy(true);
  tables::Table& table = list();
  // Only the chosen rows lose their old results; other rows keep theirs.
  for (const std::int32_t id : ids) {
    if (const auto row = RowOfId(id)) {
      table.MoveTo(*row);
      table.FieldByName(kPingResult).SetAsString("");
    }
  }
  run_.Start(ids);
  // Targets are built in the same order as the ids, so the index a round reports maps back through
  // run_.Ids(). An id whose row is missing gets an empty machine name.
  auto targets = std::make_shared<std::vector<discovery::PingTarget>>();
  for (const std::int32_t id : ids) {
    const auto row = RowOfId(id);
    targets->push_back({row ? list().TextAt(*row, "MachineName") : std::string(), {}, false});
  }
  targets_ = std::move(targets);
  cancelPane()->setShowButton(true);
  UpdateActions();
  // The first tick runs at once instead of after one interval. The timer is started only if the
  // run is still active afterwards.
  PingTick();
  if (run_.Active()) timer_.start();
}

void DisconnectedMachinesWindow::PingTick() {
  const discovery::PingRun::Step step = run_.Tick();
  // A wait tick returns without touching the round thread.
  if (step.kind == discovery::PingRun::Step::Wait) return;
  if (step.kind == discovery::PingRun::Step::Ended) {
    StopPinging();
    return;
  }
  ProcessProgress(step.percent);
  // The previous round's thread is joined before request_ is reassigned, because assigning to a
  // joinable std::thread calls std::terminate.
  if (request_.joinable()) request_.join();
  // Each round gets its own stop flag, so StopPinging can raise it for the round in flight.
  stopRound_ = std::make_shared<std::atomic<bool>>(false);
  // The round runs on a short thread of its own; the rows are written here, on the owner.
  // Between rounds nothing but that thread touches the targets.
  request_ = std::thread([this, platform = context_.platform, targets = targets_, ids = run_.Ids(),
                          stop = stopRound_, generation = *generation_, token = generation_] {
    // Posts a task to the owner thread that runs only if the generation captured at round start
    // still equals the shared counter. StopPinging increments the counter, so lines still queued
    // from an old round are dropped.
    const auto answer = [this, generation, token](std::function<void()> task) {
      owner().Post([generation, token, task = std::move(task)] {
        if (*token == generation) task();
      });
    };
    discovery::PingRound(
        *platform, *targets,
        [&](std::size_t at, std::string line) {
          // The round reports a target index. The id and machine name come from this round's
          // copies at that index, and AppendResult then finds the row again by id on the owner
          // thread.
          answer([this, id = ids[at], machine = (*targets)[at].machine, line = std::move(line)] {
            ProcessMessage(ProcessingText(machine));
            AppendResult(id, line);
          });
        },
        [&stop] { return stop->load(); });
    // RoundDone goes through the same generation check, so an abandoned round never reports
    // completion to a stopped run.
    answer([this] { run_.RoundDone(); });
  });
}

void DisconnectedMachinesWindow::AppendResult(std::int32_t id, const std::string& line) {
  const auto row = RowOfId(id);
  if (!row) return;
  tables::Table& table = list();
  table.MoveTo(*row);
  // The new line is merged into the row's existing text rather than replacing it.
  table.FieldByName(kPingResult)
      .SetAsString(discovery::AppendResultLine(table.TextAt(*row, kPingResult), line));
}

void DisconnectedMachinesWindow::StopPinging() {
  timer_.stop();
  // Taken before Stop, so WorkFinished runs only if a run or round was in progress. Calling this
  // when idle, as the destructor does, leaves busy mode alone.
  const bool wasActive = run_.Active() || request_.joinable();
  run_.Stop();
  // Bumped before the join, so any task the round has posted or still posts fails the generation
  // check.
  ++*generation_;
  if (stopRound_) stopRound_->store(true);
  // The join waits for PingRound to return; its stop flag has already been raised for it to poll.
  if (request_.joinable()) request_.join();
  if (wasActive && busy()) WorkFinished();
  UpdateActions();
}

QString DisconnectedMachinesWindow::PreviewText(const QString& fieldText) const {
  // The field text is handed to PreviewLine, which builds the one-line preview from it.
  return QString::fromStdString(discovery::PreviewLine(fieldText.toStdString()));
}

// ---- The refresh ----

void DisconnectedMachinesWindow::Refresh(bool all) {
  if (pinging() || refreshing()) return;
  const std::vector<std::int32_t> ids = ChosenIds(all);
  if (ids.empty()) return;
  // Without the checkbox, the connection stays default-constructed.
  discovery::ManualConnection connection;
  if (manual_->isChecked()) {
    const auto credentials = prompt_();
    // Cancelling the prompt abandons the refresh before anything starts.
    if (!credentials) return;
    connection = {true, credentials->first, credentials->second};
  }
  refresh_ = std::make_unique<discovery::TRescanRedMachinesThread>(context_.LoaderContext(), ids,
                                                                   std::move(connection));
  // Kept here as well as in the thread, so RefreshEnded can read the gathered ids after joining.
  reports_ = std::make_shared<RefreshReports>(owner(), *this);
  SetBusy(true);
  cancelPane()->setShowButton(true);
  UpdateActions();
  // Started last, after busy mode and the action states are set.
  refresh_->Start(reports_);
}

void DisconnectedMachinesWindow::RefreshEnded() {
  // Returns at once when no refresh is held, for example when StopQuery already ended it and the
  // thread's Finished post arrives later.
  if (!refresh_) return;
  // Blocks until the thread exits; when called from StopQuery, this happens right after
  // RequestStop.
  refresh_->Join();
  tables::Table& table = list();
  const std::vector<std::int32_t> reached = refresh_->Reached();
  for (const std::int32_t id : reached) {
    if (const auto row = RowOfId(id)) {
      table.MoveTo(*row);
      table.FieldByName("ImageIndex").SetAsInteger(discovery::kImageMachine);
      table.FieldByName(kWhyRed).SetAsString("Reached by the refresh: no longer red.");
    }
  }
  // The machines still red say why, as the refresh found it.
  {
    // Other rows take their reason from the store as the rescan left it, read under the store's
    // guard. Records that are gone or no longer red keep their old text.
    const auto guard = context_.machines->Guard();
    for (std::size_t row = 0; row < table.RecordCount(); ++row) {
      const auto id = static_cast<std::int32_t>(std::stoi(table.TextAt(row, "ID")));
      if (std::find(reached.begin(), reached.end(), id) != reached.end()) continue;
      const std::optional<discovery::MachineRecord> record = context_.machines->Find(id);
      if (!record || !record->IsRed()) continue;
      table.MoveTo(row);
      table.FieldByName(kWhyRed).SetAsString(discovery::RedMachineReason(*record));
    }
  }
  refresh_.reset();
  // Read after the join, so it holds every id the thread reported.
  const std::vector<std::int32_t> changed = reports_->Changed();
  reports_.reset();
  // Listeners are told only when some record changed and a callback is set.
  if (!changed.empty() && context_.recordsChanged) context_.recordsChanged(changed);
  WorkFinished();
  UpdateActions();
}

// ---- Stopping and closing ----

bool DisconnectedMachinesWindow::StopQuery() {
  // Declining leaves the job running and returns true; after stopping, it returns false.
  if (pinging()) {
    if (!adminlib::ConfirmYesNo("Stop Pinging process?")) return true;
    StopPinging();
    return false;
  }
  if (refreshing()) {
    if (!adminlib::ConfirmYesNo("Stop Refresh process?")) return true;
    refresh_->RequestStop();
    // Ends the refresh here by joining it, rather than waiting for the posted Finished.
    RefreshEnded();
  }
  return false;
}

void DisconnectedMachinesWindow::StopWork() {
  // A refresh is only asked to stop here; its Finished post then runs RefreshEnded.
  if (pinging())
    StopPinging();
  else if (refresh_)
    refresh_->RequestStop();
}

}  // namespace lw::app::ui
