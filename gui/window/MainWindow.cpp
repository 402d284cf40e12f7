/*
 * Builds and wires the program's main window: the initializers create the shared tables and the
 * machine file, then the constructor adds the menus, the layout, the run controller and the
 * dialogs, connects the commands, reads the settings and credentials and restores the placement.
 * On the first show, AfterShow is queued and runs the start-up loads one after another; a failure
 * is shown and the later steps still run. UpdateActionStates turns menus, tool bars and buttons
 * off while a tree loader or processing is active, and ScheduleActionStates folds many requests
 * into one run. Closing is refused while busy; otherwise the machine file and placement are saved,
 * and the window waits for abandoned workers before it really closes.
 */
#include "gui/window/MainWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QShowEvent>
#include <QStatusTipEvent>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <stdexcept>

#include "adminlib/MessageDialogs.h"
#include "app/queue/MachineQueueRules.h"
#include "app/results/RunTables.h"
#include "app/settings/SettingsRules.h"
#include "definitions/DefinitionEditing.h"
#include "discovery/tree/TreeCommands.h"
#include "engine/credentials/AltCredentials.h"
#include "engine/credentials/AltCredentialsFile.h"
#include "gui/widgets/FileDialogs.h"
#include "gui/window/ControlHints.h"
#include "gui/window/HelpWindows.h"
#include "gui/window/QueuePage.h"
#include "gui/window/ResultsPage.h"
#include "gui/window/StatusBars.h"
#include "gui/window/TreePane.h"
#include "gui/window/WindowPlacement.h"
#include "gui/window/definitions/DefinitionDatabaseWindow.h"
#include "gui/window/definitions/DefinitionPicker.h"
#include "gui/window/dialogs/ActiveMachinesDialog.h"
#include "gui/window/dialogs/AddIpRangeDialog.h"
#include "gui/window/dialogs/AltCredentialsDialog.h"
#include "gui/window/dialogs/LiveUpdateDialog.h"
#include "gui/window/dialogs/SettingsDialog.h"
#include "gui/window/fetch/FetchVariablesWindow.h"
#include "gui/window/machines/TreeToolCommands.h"
#include "gui/window/results/FailedComputersArea.h"
#include "gui/window/run/RunCommands.h"
#include "gui/window/run/WindowRunView.h"
#include "gui/window/update/NetworkUpdater.h"

namespace lw::app::ui {
namespace {

// Used by both the open and the save dialog, together with the default suffix "nml".
constexpr const char* kMachineFileFilter = "Network Machine List (*.nml)";

}  // namespace

// The initializers read context_, not the moved-from context. The machine file gets a reference to
// machines_ and the default path programFolder/Machines.nml.
MainWindow::MainWindow(ProgramContext context, QWidget* parent)
    : QMainWindow(parent),
      context_(std::move(context)),
      queue_(MachineQueueFields()),
      statusQueue_(StatusQueueFields()),
      failedComputers_(FailedComputersFields()),
      altCredentials_(engine::AltCredentialFields()),
      definitions_(context_.programFolder),
      machineFile_(machines_, context_.programFolder / kDefaultMachineFileName) {
  setObjectName(QStringLiteral("TMainForm"));
  setWindowTitle(QStringLiteral("Linkwright"));
  setMinimumSize(819, 550);
  resize(1000, 680);
  // Passed false; ReadSettings later sets the "&Fetch Variables" visibility through
  // ApplyFetchVariablesGate.
  menus_ = BuildMainMenus(*this, false);
  // Must run before anything that uses the pages, the tree or the status bars: the connect below,
  // ConnectCommands and ReadSettings all use them.
  BuildLayout();
  fetchWindow_ = new FetchVariablesWindow(this);
  runView_ = std::make_unique<WindowRunView>(*this);
  // The controller borrows the four tables, the owner thread and the run view, so runView_ has to
  // exist first.
  run_ = std::make_unique<RunController>(
      *context_.platform, RunTables{queue_, statusQueue_, failedComputers_, altCredentials_},
      owner_, *runView_);
  runCommands_ = new RunCommands(*this, *runView_);
  // A zero-interval single-shot timer: ScheduleActionStates starts it only when it is idle, so
  // many requests during one event turn give one update.
  actionStates_.setSingleShot(true);
  actionStates_.setObjectName(QStringLiteral("actionStates"));
  actionStates_.setInterval(0);
  connect(&actionStates_, &QTimer::timeout, this, &MainWindow::UpdateActionStates);
  settingsDialog_ = new SettingsDialog(*context_.platform->preferences, this);
  connect(settingsDialog_, &SettingsDialog::resultTabsChanged, resultsPage_,
          &ResultsPage::ShowTabs);
  addIpRange_ = new AddIpRangeDialog(queue_, this);
  database_ = std::make_unique<DefinitionDatabaseWindow>(
      definitions_, definitions::FolderExistsIn(*context_.platform->files), this);
  picker_ = std::make_unique<DefinitionPicker>(
      definitions_,
      [this](definitions::DefinitionKind kind) { OpenDefinitionDatabase(static_cast<int>(kind)); },
      this);
  // The picker lives as long as the window; the run commands only borrow it.
  SetShortCutChooser(std::shared_ptr<ShortCutChooser>(std::shared_ptr<void>(), picker_.get()));
  // An updater supplied by the context is used as it is; otherwise a NetworkUpdater on the
  // built-in endpoint is created.
  updater_ = context_.updater ? context_.updater
                              : std::make_shared<NetworkUpdater>(BuiltInUpdateEndpoint(), this);
  liveUpdate_ = new LiveUpdateDialog(
      *context_.platform, [this] { ApplyLiveUpdateSettings(); }, this);
  credentials_ = std::make_unique<AltCredentialsDialog>(*context_.platform, altCredentials_,
                                                        context_.programFolder, this);
  ConnectCommands();
  // Needs the settings and live-update dialogs created above, because the values read are stored
  // in them.
  ReadSettings();
  // The credentials are read before the window shows, as their window is created at start.
  const engine::AltCredentialsLoadResult credentials =
      engine::LoadAltCredentials(*context_.platform, altCredentials_, context_.programFolder);
  // Only the first warning is shown in the message pane.
  if (!credentials.warnings.empty())
    bottomStatus_->message()->setText(QString::fromStdString(credentials.warnings.front()));
  LoadWindowPlacement(*this, placementFile(), ScreenSize());
  // Polls every 100 ms once closing waits for abandoned workers. When none is left, it stops, sets
  // closeAllowed_ and calls close() again, and closeEvent then accepts at once without saving a
  // second time.
  finishing_.setInterval(100);
  finishing_.setObjectName(QStringLiteral("closeWhenWorkersGone"));
  connect(&finishing_, &QTimer::timeout, this, [this] {
    if (run_->AbandonedWorkers() > 0) return;
    finishing_.stop();
    closeAllowed_ = true;
    close();
  });
  SetControlHints(*this);
  UpdateActionStates();
}

MainWindow::~MainWindow() {
  // The run controller is reset first so that its workers end while the tables they use still
  // exist.
  run_.reset();  // waits for every worker before the tables go
  credentials_.reset();
  picker_.reset();
  database_.reset();
  // The views observe the tables: they go before the tables do.
  delete takeCentralWidget();
}

void MainWindow::BuildLayout() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(2, 2, 2, 0);
  layout->setSpacing(2);
  splitter_ = new QSplitter(Qt::Horizontal, central);
  // The tree pane sits in the left part of the splitter and works on machines_.
  tree_ = new TreePane(*context_.platform, machines_, splitter_);
  splitter_->addWidget(tree_);

  auto* right = new QWidget(splitter_);
  auto* rightLayout = new QVBoxLayout(right);
  rightLayout->setContentsMargins(0, 0, 0, 0);
  rightLayout->setSpacing(0);
  rightPages_ = new QTabWidget(right);
  rightPages_->setTabPosition(QTabWidget::South);
  // The pages are given references to the window's tables; they do not own them.
  queuePage_ = new QueuePage(queue_, failedComputers_, rightPages_);
  resultsPage_ = new ResultsPage(statusQueue_, failedComputers_, rightPages_);
  // &M is the machine tree's tab.
  rightPages_->addTab(queuePage_, QStringLiteral("Machine &Queue"));
  rightPages_->addTab(resultsPage_, QStringLiteral("&Results"));
  rightLayout->addWidget(rightPages_, 1);
  rightStatus_ = new RightStatusBar(right);
  rightLayout->addWidget(rightStatus_);
  splitter_->addWidget(right);
  // When the window is resized, only the right side grows or shrinks and the tree keeps its width.
  splitter_->setStretchFactor(0, 0);
  splitter_->setStretchFactor(1, 1);
  // 295 wide, or as wide as the tree's tool bars need, so that no button hides behind the
  // tool bar's overflow arrow with a larger font.
  splitter_->setSizes({std::max(295, tree_->sizeHint().width()), 700});
  layout->addWidget(splitter_, 1);
  bottomStatus_ = new BottomStatusBar(central);
  layout->addWidget(bottomStatus_);
  setCentralWidget(central);
  // The window starts on the tree's first page and on the queue page.
  tree_->pages()->setCurrentIndex(0);
  rightPages_->setCurrentWidget(queuePage_);
  // A drop onto the queue grid is accepted only if its data carries this tree model's drag token
  // and the tree has a selection; a drag with any other token, or with nothing selected, is
  // refused.
  queuePage_->grid()->SetDragSource([this](const QMimeData& mime) {
    return mime.data(QString::fromLatin1(kMachineTreeMimeType)) == tree_->model()->DragToken() &&
           !tree_->Selection().empty();
  });
}

void MainWindow::ConnectCommands() {
  // Exit goes through close(), so the busy check, the machine file save and the placement save in
  // closeEvent all apply.
  connect(menus_.exit, &QAction::triggered, this, &QWidget::close);
  connect(menus_.manageSettings, &QAction::triggered, this, [this] { OpenSettings(false); });
  connect(menus_.alternateCredentials, &QAction::triggered, this, [this] { credentials_->Open(); });
  connect(menus_.liveUpdateSettings, &QAction::triggered, this, [this] { liveUpdate_->Open(); });
  connect(menus_.checkForUpdates, &QAction::triggered, this, &MainWindow::CheckForUpdates);
  connect(menus_.alwaysOnTop, &QAction::toggled, this, &MainWindow::ApplyAlwaysOnTop);
  connect(menus_.openEnumFile, &QAction::triggered, this, [this] { OpenEnumFile(false); });
  connect(menus_.mergeEnumFile, &QAction::triggered, this, [this] { OpenEnumFile(true); });
  connect(menus_.saveEnumFile, &QAction::triggered, this, [this] { SaveEnumFile(false); });
  connect(menus_.saveEnumFileAs, &QAction::triggered, this, [this] { SaveEnumFile(true); });
  // The platform's standard help key, usually F1, also opens help.
  menus_.helpContents->setShortcut(QKeySequence::HelpContents);
  connect(menus_.helpContents, &QAction::triggered, this, [this] {
    // The help window is created on first use as a child of this window and is reused afterwards.
    if (!help_) help_ = new HelpWindow(this);
    help_->show();
    help_->raise();
  });
  connect(menus_.about, &QAction::triggered, this,
          [this] { QMessageBox::about(this, QStringLiteral("About Linkwright"), AboutText()); });
  connect(queuePage_, &QueuePage::countChanged, rightStatus_, &RightStatusBar::SetQueued);
  connect(resultsPage_->detailed(), &DetailedResultsTab::countChanged, rightStatus_,
          &RightStatusBar::SetResults);
  // The machine filter chosen on the results page narrows the failed computers area, and that
  // area's "show all" clears it again.
  connect(resultsPage_, &ResultsPage::machineFilterChanged, queuePage_->failedArea(),
          &FailedComputersArea::SetMachineFilter);
  connect(queuePage_->failedArea(), &FailedComputersArea::showAllRequested, resultsPage_,
          &ResultsPage::ShowAll);
  connect(resultsPage_->detailed(), &DetailedResultsTab::addRangeRequested, this,
          &MainWindow::AddIpRange);
  connect(queuePage_, &QueuePage::addRangeRequested, this, &MainWindow::AddIpRange);
  connect(queuePage_, &QueuePage::machinesDropped, this, &MainWindow::DropMachines);
  connect(tree_, &TreePane::addActiveMachinesRequested, this, &MainWindow::AddActiveMachines);
  ConnectTreeLoaders();
  // The File menu prints the machine tree as the tree's own print commands do, when they may.
  for (const auto& [item, command] :
       {std::pair{menus_.printMachineList, discovery::TreeCommand::Print},
        std::pair{menus_.printPreviewMachineList, discovery::TreeCommand::Preview}}) {
    QAction* treeCommand = tree_->actions().action(command);
    item->setEnabled(treeCommand->isEnabled());
    connect(treeCommand, &QAction::enabledChanged, item, &QAction::setEnabled);
    connect(item, &QAction::triggered, treeCommand, &QAction::trigger);
  }
  machineTools_ = ConnectMachineTools(*tree_);
  // 0, 1 and 2 follow the order of the definitionDatabase array, and OpenDefinitionDatabase casts
  // them to DefinitionKind.
  for (int kind = 0; kind < 3; ++kind) {
    connect(menus_.definitionDatabase.at(static_cast<std::size_t>(kind)), &QAction::triggered, this,
            [this, kind] { OpenDefinitionDatabase(kind); });
  }
  connect(this, &MainWindow::addShortCutRequested, this, [this](definitions::DefinitionKind kind) {
    OpenDefinitionDatabase(static_cast<int>(kind));
  });
}

void MainWindow::ConnectTreeLoaders() {
  connect(tree_, &TreePane::loaderRunningChanged, this, &MainWindow::SetLoaderRunning);
  // The percentage text is hidden at 0, so an idle bar shows no "0%".
  connect(tree_, &TreePane::loaderProgress, this, [this](int percent) {
    bottomStatus_->progress()->setTextVisible(percent != 0);
    bottomStatus_->progress()->setValue(percent);
  });
  connect(tree_, &TreePane::loaderStatus, bottomStatus_->message(), &widgets::MessagePane::setText);
}

void MainWindow::OpenDefinitionDatabase(int kind) {
  // The int is cast straight to DefinitionKind, so callers must pass 0, 1 or 2 in the enum's
  // order.
  database_->Open(static_cast<definitions::DefinitionKind>(kind));
}

void MainWindow::ReadSettings() {
  const SettingsReadResult read = ReadProgramSettings(*context_.platform->preferences);
  // From here on the dialog's controls are the live settings that settings() returns.
  settingsDialog_->SetValues(read.settings);
  // The worker count never goes below kMinThreads, even when the stored value is lower.
  maxWorkers_ = std::max(kMinThreads, settingsDialog_->Values().multiThreads);
  ApplyFetchVariablesGate();
  // The values read are applied first, and the error is shown after them.
  if (!read.ok()) adminlib::ShowError(read.error);
  const LiveUpdateReadResult update = ReadLiveUpdateSettings(*context_.platform);
  liveUpdate_->SetValues(update.settings);
  // A live-update error opens a message box; a warning only goes to the message pane.
  if (!update.error.empty()) adminlib::ShowError(update.error);
  if (!update.warning.empty())
    bottomStatus_->message()->setText(QString::fromStdString(update.warning));
}

bool MainWindow::ApplyLiveUpdateSettings() {
  std::string error;
  const std::optional<UpdaterConnection> connection =
      UpdaterConnectionOf(liveUpdate_->Values(), error);
  // UpdaterConnectionOf fills error when it returns no connection; the updater then keeps its old
  // configuration.
  if (!connection) {
    adminlib::ShowError(error);
    return false;
  }
  updater_->Configure(*connection);
  return true;
}

void MainWindow::CheckForUpdates() {
  // The check keeps the window's events running while it waits: no second check meanwhile.
  menus_.checkForUpdates->setEnabled(false);
  // The call returns only once the check is done.
  const UpdateOutcome outcome = updater_->CheckNow();
  menus_.checkForUpdates->setEnabled(true);
  const UpdateOutcomeMessage message = MessageOf(outcome);
  // An outcome with no text says nothing.
  if (message.text.empty()) return;
  if (message.type == adminlib::DialogType::Error)
    adminlib::ShowError(message.text);
  else
    adminlib::ShowInformation(message.text);
}

ProgramSettings MainWindow::settings() const {
  return settingsDialog_->Values();
}

QString MainWindow::placementFile() const {
  // The window placement is kept in Settings.ini in the program folder.
  return QString::fromStdString((context_.programFolder / "Settings.ini").string());
}

QSize MainWindow::ScreenSize() const {
  const QScreen* screen = QGuiApplication::primaryScreen();
  // 1024x768 is used when there is no primary screen.
  return screen ? screen->size() : QSize(1024, 768);
}

bool MainWindow::event(QEvent* event) {
  // The long hint of the control or menu item under the mouse goes to the message pane.
  if (event->type() == QEvent::StatusTip) {
    // Returning true stops QMainWindow from handling the tip itself, so the hint appears only in
    // the message pane.
    bottomStatus_->message()->setHint(static_cast<QStatusTipEvent*>(event)->tip());
    return true;
  }
  return QMainWindow::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Only the first show posts AfterShow. Later shows, such as the one ApplyAlwaysOnTop makes, do
  // not run the start-up steps again.
  if (afterShowPosted_) return;
  afterShowPosted_ = true;
  // Runs once the window is on screen and the events queued so far have run.
  QMetaObject::invokeMethod(this, &MainWindow::AfterShow, Qt::QueuedConnection);
}

void MainWindow::AfterShow() {
  const std::string startFile = settings().enumFileToLoad;
  // An empty start-up setting means the default machine file.
  const std::filesystem::path machineFile =
      startFile.empty() ? machineFile_.defaultFile() : std::filesystem::path(startFile);
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"progress", [this] { bottomStatus_->ResetProgress(true); }},
      {"machine file",
       [this, machineFile] {
         if (!std::filesystem::exists(machineFile)) return;  // a first start has none yet
         const std::string error = machineFile_.Load(machineFile, false);
         if (!error.empty()) {
           // A configured start-up file that fails is reported as it is. The default file is also
           // marked unreadable, so that closing writes beside it instead of over it, and the
           // message says the file was kept.
           if (machineFile != machineFile_.defaultFile()) throw std::runtime_error(error);
           machineFile_.SetDefaultUnreadable();
           throw std::runtime_error(error + "\r\r" + UnreadableFileKeptText(machineFile));
         }
         // Reached only on success, because on error Load leaves the table as it was.
         tree_->Rebuild();
         ShowMachineFileNotice();
       }},
      {"progress", [this] { bottomStatus_->ResetProgress(false); }},
      // A bad stored port is said and the steps after it still run.
      {"live update", [this] { ApplyLiveUpdateSettings(); }},
      {"shortcut definitions",
       [this] {
         // A missing file is not a failure. A file that exists but fails to load is reported with
         // its path.
         const definitions::StoreResult loaded = definitions_.LoadShortcutDefinitions(true);
         // Until definitions are first saved their files do not exist: no failure then.
         if (!loaded && std::filesystem::exists(loaded.file))
           throw std::runtime_error(loaded.file.string() + ": " + loaded.error);
       }},
      {"queue",
       [this] {
         // A queue file given in the context is merged; the count is refreshed either way.
         if (!context_.queueFile.empty())
           queuePage_->MergeQueueFile(QString::fromStdString(context_.queueFile.string()));
         queuePage_->RefreshCount();
       }},
  };
  // Each step runs even when one before it failed; a failure is shown, never swallowed.
  for (const auto& [what, step] : steps) {
    // Only exceptions derived from std::exception are caught here.
    try {
      step();
    } catch (const std::exception& error) {
      adminlib::ShowError(error.what());
    }
  }
  // Set once all the steps have run, whether or not some of them failed.
  afterShowDone_ = true;
}

void MainWindow::SetLoaderRunning(bool running) {
  // The update runs at once rather than through the timer.
  loaderRunning_ = running;
  UpdateActionStates();
}

void MainWindow::UpdateActionStates() {
  // Stopping the timer drops any scheduled run, because this call does the work now.
  actionStates_.stop();
  // Idle means no tree loader runs and the run controller reports no processing.
  const bool idle = !loaderRunning_ && !run_->ProcessingActive();
  for (QMenu* menu :
       {menus_.file, menus_.settings, menus_.database, menus_.liveUpdate, menus_.help})
    menu->menuAction()->setEnabled(idle);
  menus_.fetchVariables->setEnabled(idle);
  queuePage_->executeButton()->setEnabled(idle);
  queuePage_->failedArea()->managementButton()->setEnabled(idle);
  tree_->UpdateCommands(run_->ProcessingActive());
  // The tree's toolbars (scan, update, fetch, ...): every button off while busy; when idle, each
  // button's own state shows again.
  for (QToolBar* bar : tree_->findChildren<QToolBar*>())
    bar->setEnabled(idle);
  queuePage_->UpdateCommandStates(loaderRunning_);
  resultsPage_->detailed()->SetLoaderRunning(loaderRunning_);
  // A cancel pane is a button exactly while its threads run; a click disables it until the next
  // update.
  for (auto [pane, running] : {std::pair<widgets::CancelPane*, bool>{
                                   rightStatus_->processingCancel(), run_->RunningWorkers() > 0},
                               {tree_->treeCancel(), loaderRunning_}}) {
    // The processing cancel pane is a button while any worker runs, the tree's cancel pane while a
    // loader runs. setEnabled(true) undoes the disabling that a click leaves.
    pane->setShowButton(running);
    pane->setEnabled(true);
  }
}

void MainWindow::ScheduleActionStates() {
  // While an update is already pending, further calls add nothing.
  if (!actionStates_.isActive()) actionStates_.start();
}

void MainWindow::SetShortCutChooser(std::shared_ptr<ShortCutChooser> chooser) {
  runCommands_->SetChooser(std::move(chooser));
}

void MainWindow::OpenSettings(bool advanced) {
  // Only when Open returns true are the worker count and the fetch gate refreshed from the new
  // values.
  if (settingsDialog_->Open(advanced ? SettingsDialog::kAdvancedTab
                                     : SettingsDialog::kSettingsTab)) {
    maxWorkers_ = settings().multiThreads;
    ApplyFetchVariablesGate();
  }
}

void MainWindow::ApplyFetchVariablesGate() {
  // Without a system service the user name is empty.
  const std::string user = context_.platform->system ? context_.platform->system->UserName() : "";
  menus_.fetchVariables->setVisible(FetchVariablesOffered(user, settingsDialog_->Values()));
}

void MainWindow::ShowQueuePage() {
  rightPages_->setCurrentWidget(queuePage_);
}

void MainWindow::AddIpRange() {
  // When the dialog is not accepted, the queue stays as it was and nothing is refreshed.
  if (addIpRange_->exec() != QDialog::Accepted) return;
  queuePage_->model()->Refresh();
  ShowQueuePage();
}

void MainWindow::DropMachines() {
  // The summary in the message pane is built from the counts that DropMachines returns.
  const discovery::DropCount count =
      discovery::DropMachines(machines_, tree_->tree(), tree_->Selection(), queue_);
  queuePage_->model()->Refresh();
  bottomStatus_->message()->setText(QString::fromStdString(discovery::DropSummaryText(count)));
}

void MainWindow::AddActiveMachines() {
  const std::vector<TreeMachine> chosen = tree_->SelectedMachines(true);
  // With no machines chosen, no dialog opens.
  if (chosen.empty()) return;
  ActiveMachinesDialog dialog(*context_.platform, chosen, this);
  if (dialog.exec() != QDialog::Accepted) return;
  AppendNewMachines(queue_, dialog.ActiveMachines(), true);
  queuePage_->model()->Refresh();
}

void MainWindow::OpenEnumFile(bool merge) {
  const QString file = widgets::CurrentFileDialogs().OpenFileName(
      this, {merge ? QStringLiteral("Merge Enumerate File") : QStringLiteral("Open Enumerate File"),
             kMachineFileFilter, QStringLiteral("nml"),
             QString::fromStdString(context_.programFolder.string())});
  // An empty name means the dialog was cancelled.
  if (file.isEmpty()) return;
  // On error the table is unchanged, so the tree is not rebuilt.
  const std::string error = machineFile_.Load(file.toStdString(), merge);
  if (!error.empty()) {
    adminlib::ShowError(error);  // the table is as it was: no rebuild
    return;
  }
  tree_->Rebuild();
  ShowMachineFileNotice();
}

void MainWindow::ShowMachineFileNotice() {
  const std::string& notice = machineFile_.loadNotice();
  if (notice.empty()) return;
  // The other machines are in the tree; the user hears which were left out and why.
  bottomStatus_->message()->setText(QString::fromStdString(notice));
  adminlib::ShowInformation(notice);
}

void MainWindow::SaveEnumFile(bool askName) {
  // fileName() is the file last loaded, or the default file before any load.
  std::filesystem::path file = machineFile_.fileName();
  // "&Save Enumerate File" asks only when its file does not exist.
  if (askName || !std::filesystem::exists(file)) {
    const QString chosen = widgets::CurrentFileDialogs().SaveFileName(
        this,
        {QStringLiteral("Save Enumerate File As"), kMachineFileFilter, QStringLiteral("nml"),
         QString::fromStdString(context_.programFolder.string())},
        nullptr);
    if (chosen.isEmpty()) return;
    file = chosen.toStdString();
  }
  // Saving under a new name does not change fileName(), so a later plain save goes to the loaded
  // file.
  const std::string error = machineFile_.Save(file);
  if (!error.empty()) adminlib::ShowError(error);
}

void MainWindow::SaveMachineFileAtClose() {
  // The choice depends on the start-up setting, the number of records, whether the tree came from
  // another file, and whether the default file was unreadable.
  const CloseSave action =
      MachineFileCloseAction(settings().enumFileToLoad, machines_.Count(),
                             machineFile_.FromOtherFile(), machineFile_.defaultUnreadable());
  if (action == CloseSave::Nothing) return;
  if (action == CloseSave::Beside) {
    // A new free name is used, such as Machines.new.nml or Machines.new2.nml, and the unreadable
    // default file is left untouched.
    const std::filesystem::path beside = FreeNameBeside(machineFile_.defaultFile());
    const std::string error = machineFile_.Save(beside);
    if (!error.empty())
      adminlib::ShowError(error);
    else
      adminlib::ShowInformation(SavedBesideText(machineFile_.defaultFile(), beside));
    return;
  }
  // If the user answers no, the default file is kept and the window still closes.
  if (action == CloseSave::Ask && !adminlib::ConfirmYesNo(ReplaceDefaultFileQuestion(
                                      machineFile_.fileName(), machineFile_.defaultFile())))
    return;
  // Reached for Save, and for Ask after a yes.
  const std::string error = machineFile_.Save(machineFile_.defaultFile());
  if (!error.empty()) adminlib::ShowError(error);
}

void MainWindow::ApplyAlwaysOnTop(bool onTop) {
  const bool wasVisible = isVisible();
  setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (wasVisible) show();  // changing the flags hides the window
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Set only by the finishing_ timer once all abandoned workers are gone.
  if (closeAllowed_) {
    event->accept();
    return;
  }
  // A further close while the window waits is ignored.
  if (finishing()) {
    event->ignore();
    return;
  }
  // Any loader, any processing or any running worker refuses the close with a message.
  if (loaderRunning_ || run_->ProcessingActive() || run_->RunningWorkers() > 0) {
    adminlib::ShowInformation(kCloseRefusedText);
    event->ignore();
    return;
  }
  // The saves happen before the wait, so the close that the finishing timer makes later does not
  // repeat them.
  SaveMachineFileAtClose();
  SaveWindowPlacement(*this, placementFile(), ScreenSize());
  if (run_->AbandonedWorkers() > 0) {
    // Workers left by a hard cancel still unmount hives and drop sessions: the window waits
    // for them without freezing, and says so.
    centralWidget()->setEnabled(false);
    menuBar()->setEnabled(false);
    bottomStatus_->message()->setText(QStringLiteral(
        "Finishing: waiting for the abandoned workers to end their closing steps..."));
    finishing_.start();
    event->ignore();
    return;
  }
  event->accept();
}

}  // namespace lw::app::ui
