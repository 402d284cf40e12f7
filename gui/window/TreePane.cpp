/*
 * Drives the left pane. The constructor builds the tab pages, tool bars, tree model and view and
 * the status row. It then hands TreeLoaderControl the table, tree and filter, a poster that runs
 * tasks through owner_, and this pane as its TreeLoaderView. Loader reports arrive through the
 * four private overrides, which refresh the count and re-emit progress, status and end as signals.
 * Command enabling is gathered in UpdateCommands and deferred by two zero-interval single-shot
 * timers, so bursts of selection, model and progress changes cost one update per event-loop turn.
 */
#include "gui/window/TreePane.h"

#include <QHBoxLayout>
#include <QToolBar>
#include <QVBoxLayout>

#include "adminlib/MessageDialogs.h"
#include "discovery/loaders/TFetchDataSetThread.h"
#include "discovery/machines/MachineNameRules.h"
#include "discovery/machines/RedReason.h"
#include "discovery/tree/TreeBuilder.h"
#include "discovery/tree/TreeCommands.h"
#include "gui/widgets/InputBoxes.h"
#include "gui/window/PageHeader.h"
#include "gui/window/tree/FilterPage.h"
#include "gui/window/tree/OptionsPage.h"
#include "gui/window/tree/TreeEditCommands.h"
#include "gui/window/tree/TreeScanCommands.h"

namespace lw::app::ui {

using discovery::TreeCommand;

TreePane::TreePane(platform::Platform& platform, discovery::MachineTable& machines, QWidget* parent)
    : QWidget(parent), platform_(platform), machines_(machines) {
  // Without preferences the detail options keep their default-constructed values.
  if (platform_.preferences) options_ = discovery::ReadDetailOptions(*platform_.preferences);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pages_ = new QTabWidget(this);
  layout->addWidget(pages_, 1);

  machinesPage_ = new QWidget(pages_);
  auto* page = new QVBoxLayout(machinesPage_);
  page->setContentsMargins(2, 2, 2, 2);
  page->setSpacing(1);
  page->addWidget(new PageHeader("Network computers", "Enumerate LAN, manage network computers.",
                                 machinesPage_));
  actions_ = new TreeActions(this);
  auto* dropDowns = new QToolBar(machinesPage_);
  dropDowns->setToolButtonStyle(Qt::ToolButtonTextOnly);
  auto* buttons = new QToolBar(machinesPage_);
  buttons->setToolButtonStyle(Qt::ToolButtonTextOnly);
  actions_->FillToolBars(*dropDowns, *buttons);
  // Only the first bar's widgets are kept, so UpdateCommands can disable those drop-down buttons
  // while a loader runs.
  for (QAction* action : dropDowns->actions())
    dropDowns_.push_back(dropDowns->widgetForAction(action));
  page->addWidget(dropDowns);
  page->addWidget(buttons);

  model_ = new MachineTreeModel(tree_, this);
  // The model asks for a red reason by machine id. The record is looked up under the table's
  // guard, and an id no longer in the table gives an empty string.
  model_->SetRedReasonSource([this](std::int32_t id) {
    const auto guard = machines_.Guard();
    const std::optional<discovery::MachineRecord> record = machines_.Find(id);
    return record ? discovery::RedMachineReason(*record) : std::string();
  });
  view_ = new MachineTreeView(*model_, machinesPage_);
  view_->setObjectName(QStringLiteral("MachineTree"));
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(view_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // Commands are updated just before the menu opens, so its items match the current selection
    // without waiting for the scheduled update.
    UpdateCommands(runActive_);
    actions_->popupMenu()->popup(view_->viewport()->mapToGlobal(at));
  });
  // The shortcuts of Delete and Rename work where the tree has the focus.
  for (TreeCommand command : {TreeCommand::Delete, TreeCommand::Rename})
    view_->addAction(actions_->action(command));
  page->addWidget(view_, 1);
  pages_->addTab(machinesPage_, QStringLiteral("Available &Machines"));
  filterPage_ = new FilterPage(*this, pages_);
  pages_->addTab(filterPage_, QStringLiteral("F&iltering"));  // &F is the File menu's
  optionsPage_ = new OptionsPage(*this, pages_);
  pages_->addTab(optionsPage_, QStringLiteral("Options"));

  auto* status = new QWidget(this);
  auto* statusLayout = new QHBoxLayout(status);
  statusLayout->setContentsMargins(0, 2, 0, 0);
  statusLayout->setSpacing(2);
  count_ = new QLabel(status);
  count_->setObjectName(QStringLiteral("MachineCountPane"));
  count_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  count_->setContentsMargins(3, 0, 3, 0);
  cancel_ = new widgets::MenuCancelPane({}, status);
  cancel_->setObjectName(QStringLiteral("TreeCancelStatusPane"));
  statusLayout->addWidget(count_, 1);
  statusLayout->addWidget(cancel_, 1);
  layout->addWidget(status);

  // A zero-interval single shot fires on the next event-loop turn. ScheduleCommands starts it only
  // when idle, so many requests in one turn collapse into one UpdateCommands.
  commands_.setSingleShot(true);
  commands_.setObjectName(QStringLiteral("treeCommands"));
  commands_.setInterval(0);
  connect(&commands_, &QTimer::timeout, this, [this] { UpdateCommands(runActive_); });
  progress_.setSingleShot(true);
  progress_.setObjectName(QStringLiteral("treeLoaderProgress"));
  progress_.setInterval(0);
  // Only the latest percent is kept in progressPercent_, so reports of 10, 20 and 30 within one
  // turn emit only 30.
  connect(&progress_, &QTimer::timeout, this, [this] { emit loaderProgress(progressPercent_); });
  connect(view_, &MachineTreeView::selectionEdited, this, &TreePane::ScheduleCommands);
  connect(model_, &MachineTreeModel::changed, this, [this] {
    RefreshCount();
    ScheduleCommands();
  });
  connect(pages_, &QTabWidget::currentChanged, this, &TreePane::ScheduleCommands);
  connect(cancel_, &widgets::MenuCancelPane::terminateNormalClicked, this,
          [this] { CancelThread(discovery::LoaderStop::Normal); });
  connect(cancel_, &widgets::MenuCancelPane::terminateHardClicked, this,
          [this] { CancelThread(discovery::LoaderStop::Hard); });
  actions_->Handle(TreeCommand::AddActiveMachinesToQueue,
                   [this] { emit addActiveMachinesRequested(); });

  // The poster hands tasks to owner_ so that loader reports run on the window's thread. The cast
  // picks the private TreeLoaderView base, which outside code cannot reach.
  loaders_ = std::make_unique<discovery::TreeLoaderControl>(
      machines_, tree_, filter_,
      [this](std::function<void()> task) { owner_.Post(std::move(task)); },
      static_cast<discovery::TreeLoaderView&>(*this));
  ConnectTreeEditCommands(*this);
  ConnectTreeScanCommands(*this);
  RefreshCount();
  // Sets the first enabled state directly, with no run active.
  UpdateCommands(false);
}

TreePane::~TreePane() {
  // The explicit reset also stops the loaders before view_ and model_ are deleted just below.
  loaders_.reset();  // waits for the loaders while the tree and the table still live
  delete view_;
  delete model_;
}

discovery::LoaderContext TreePane::NewLoaderContext() const {
  return discovery::LoaderContext{platform_, machines_, options_.Mask(), {}};
}

bool TreePane::StartLoader(std::unique_ptr<discovery::TBaseDataSetThread> loader) {
  // The control refuses while a loader already runs; then nothing is emitted and the caller gets
  // false.
  if (!loaders_->Start(std::move(loader))) return false;
  emit loaderProgress(0);
  emit loaderRunningChanged(true);
  UpdateCommands(runActive_);
  return true;
}

void TreePane::LoaderProgress(int percent) {
  progressPercent_ = percent;
  if (!progress_.isActive()) progress_.start();
}

void TreePane::LoaderStatus(std::string_view text) {
  emit loaderStatus(QString::fromStdString(std::string(text)));
}

void TreePane::TreeChanged() {
  // The rows reached the view as they changed; the counts and commands follow once a turn.
  RefreshCount();
  ScheduleCommands();
}

void TreePane::LoaderEnded(const discovery::TBaseDataSetThread& loader,
                           const discovery::LoaderSummary& summary) {
  RefreshCount();
  // Drops a pending progress emit so a late percent cannot arrive after the reset to 0 below.
  progress_.stop();
  emit loaderRunningChanged(false);
  emit loaderProgress(0);
  const std::string status = discovery::LoaderEndStatus(summary, loader.Description());
  emit loaderStatus(QString::fromStdString(status));
  // Names the network gave that are no machine names are told, not dropped without a word.
  if (!summary.refusedNames.empty()) {
    // A non-empty status is repeated as a prefix with " - ", so the second message carries both
    // texts. With an empty status, only the names text is sent.
    const std::string before = status.empty() ? std::string() : status + " - ";
    emit loaderStatus(
        QString::fromStdString(before + discovery::LeftOutNamesText(summary.refusedNames)));
  }
  emit loaderEnded(summary);
  UpdateCommands(runActive_);
  // Only a fetch loader that was not abandoned reports fetchEnded, passing the moment the fetch
  // started.
  if (const auto* fetch = dynamic_cast<const discovery::TFetchDataSetThread*>(&loader);
      fetch && !summary.abandoned)
    emit fetchEnded(fetch->StartMoment());
}

std::vector<TreeMachine> TreePane::SelectedMachines(bool includeRed) const {
  const std::vector<std::int32_t> ids =
      discovery::CollectSelectedMachines(machines_, tree_, Selection(), includeRed);
  std::vector<TreeMachine> chosen;
  // Ids are collected first, then records are copied out under one guard. An id whose record has
  // gone by then is left out.
  const auto guard = machines_.Guard();
  for (const std::int32_t id : ids) {
    if (const std::optional<discovery::MachineRecord> record = machines_.Find(id))
      chosen.push_back({record->provider, record->domain, record->machine, record->flags});
  }
  return chosen;
}

void TreePane::Rebuild() {
  // ChangeTree runs the rebuild through the view; the wait cursor covers the whole rebuild.
  setCursor(Qt::WaitCursor);
  ChangeTree([this] { discovery::BuildTree(machines_, tree_, filter_); });
  unsetCursor();
}

void TreePane::RefreshCount() {
  std::size_t count = 0;
  {
    // The guard is held only while counting; the text is formatted after it is released.
    const auto guard = machines_.Guard();
    count = machines_.Count();
  }
  count_->setText(QString::fromStdString(discovery::MachinesStatusText(count)));
}

discovery::TreeCommandState TreePane::CommandState() const {
  discovery::TreeCommandState state;
  state.loaderRunning = loaders_->IsThreadRunning();
  state.machinesTabActive = pages_->currentWidget() == machinesPage_;
  {
    const auto guard = machines_.Guard();
    state.tableEmpty = machines_.IsEmpty();
  }
  const std::vector<discovery::NodeId> selection = Selection();
  state.selectedCount = selection.size();
  // With an empty selection, the first-node fields keep their defaults.
  if (!selection.empty()) {
    const discovery::TreeNode& first = tree_.Node(selection.front());
    state.firstSelectedImage = first.image;
    state.firstSelectedHasDetailRows = !first.children.empty();
  }
  return state;
}

void TreePane::UpdateCommands(bool runActive) {
  // Cancels a pending scheduled update, since this call does the work now.
  commands_.stop();
  // Remembered so that later scheduled updates and menu pop-ups reuse the last value.
  runActive_ = runActive;
  actions_->Update(CommandState());
  const bool loading = loaders_->IsThreadRunning();
  for (QWidget* button : dropDowns_)
    button->setEnabled(!loading);
  // During a run, adding active machines stays disabled whatever the availability rules decided.
  if (runActive) addActiveMachinesAction()->setEnabled(false);
}

std::optional<int> TreePane::AskScanAge(const QString& caption) {
  // A question set through SetScanAgeQuestion replaces the input box entirely.
  if (askScanAge_) return askScanAge_(caption);
  const std::optional<QString> answer = widgets::CurrentInputBoxes().Ask(
      this, {caption, QStringLiteral("Scan Dates earlier than (days ago):"), QStringLiteral("30")});
  if (!answer) return std::nullopt;
  bool ok = false;
  const int days = answer->trimmed().toInt(&ok);
  // Accepts whole numbers from 0 to 32767 after trimming, so " 45 " gives 45. Inputs such as "-1",
  // "40000" or "abc" show an error and end the command as if it were cancelled.
  if (!ok || days < 0 || days > 32767) {
    adminlib::ShowError("Not a number of days: " + answer->toStdString());
    return std::nullopt;
  }
  return days;
}

void TreePane::ScheduleCommands() {
  if (!commands_.isActive()) commands_.start();
}

}  // namespace lw::app::ui
