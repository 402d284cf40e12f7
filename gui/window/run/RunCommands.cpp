/*
 * Wires the queue page's execute menu, the fetch-variables action, the failed-computers re-apply
 * request and both cancel panes to the window's run controller. Execute is the one path into a
 * run. It drops the call if a run is processing or the queue is empty, offers the multi-tasking
 * advice, and asks the chooser for a definition unless fetching. It then copies the window
 * settings with the dry-run flag, keeps the last run's results and starts. ReApply requeues the
 * shown failed rows and runs their action through Execute, and Cancel marks the view as abandoning
 * around a hard cancel.
 */
#include "gui/window/run/RunCommands.h"

#include <QMenu>
#include <QToolButton>
#include <exception>

#include "adminlib/MessageDialogs.h"
#include "app/results/PreviousRun.h"
#include "app/results/ReApply.h"
#include "app/results/RunTables.h"
#include "app/run/RunTexts.h"
#include "gui/window/MainWindow.h"
#include "gui/window/QueuePage.h"
#include "gui/window/StatusBars.h"
#include "gui/window/TreePane.h"
#include "gui/window/results/FailedComputersArea.h"
#include "gui/window/run/WindowRunView.h"

namespace lw::app::ui {

// The chooser starts as FirstDefinitionChooser over the window's definitions, so Execute works
// before SetChooser installs a picker. The window is the QObject parent, so it deletes this
// object.
RunCommands::RunCommands(MainWindow& window, WindowRunView& view)
    : QObject(&window),
      window_(window),
      view_(view),
      chooser_(std::make_shared<FirstDefinitionChooser>(window.definitions())) {
  QueuePage& queue = *window_.queuePage();
  // The menu is rebuilt on aboutToShow rather than once, so it matches the queue and the
  // definition tables at the moment it opens.
  connect(queue.executeMenu(), &QMenu::aboutToShow, this, &RunCommands::BuildExecuteMenu);
  connect(window_.menus().fetchVariables, &QAction::triggered, this,
          [this] { Execute(kFetchVariablesKeyword); });
  connect(queue.failedArea(), &FailedComputersArea::reApplyRequested, this, &RunCommands::ReApply);
  // Normal and hard terminate map to Cancel(false) and Cancel(true); the tree pane's cancel pane
  // below is wired the same way.
  widgets::MenuCancelPane* cancel = window_.rightStatus()->processingCancel();
  connect(cancel, &widgets::MenuCancelPane::terminateNormalClicked, this,
          [this] { Cancel(false); });
  connect(cancel, &widgets::MenuCancelPane::terminateHardClicked, this, [this] { Cancel(true); });
  // The tree's cancel pane stops a run the same way (before its loader thread).
  widgets::MenuCancelPane* tree = window_.treePane()->treeCancel();
  connect(tree, &widgets::MenuCancelPane::terminateNormalClicked, this, [this] { Cancel(false); });
  connect(tree, &widgets::MenuCancelPane::terminateHardClicked, this, [this] { Cancel(true); });
}

void RunCommands::BuildExecuteMenu() {
  QMenu& menu = *window_.queuePage()->executeMenu();
  // Clearing first removes the actions and their lambdas from the last opening, so entries never
  // pile up.
  menu.clear();
  if (window_.queue().IsEmpty()) {
    menu
        .addAction(QStringLiteral(
            "NO COMPUTERS IN MACHINE QUEUE, PLEASE DRAG/DROP ONE OR MORE FROM MACHINE TREE"))
        ->setEnabled(false);
    return;
  }
  bool definitions = false;
  // One kind with a row is enough to offer create and remove: e.g. Normal empty and File Copy with
  // one row gives true.
  for (const definitions::DefinitionKind kind : definitions::kDefinitionKinds)
    definitions = definitions || !window_.definitions().TableOf(kind).IsEmpty();
  if (definitions) {
    menu.addAction(QStringLiteral("&Create ShortCut on Selected Machines"), this,
                   [this] { Execute(kCreateShortcutKeyword); })
        ->setObjectName(QStringLiteral("mmnCreateShortCut"));
    menu.addAction(QStringLiteral("&Remove ShortCut from Selected Machines"), this,
                   [this] { Execute(kRemoveShortcutKeyword); })
        ->setObjectName(QStringLiteral("mmnRemoveShortCut"));
    menu.addSeparator();
    // A dry run goes through every step but the write, so an administrator sees what a create
    // or remove would change on each machine before it changes anything.
    QAction* dryRun = menu.addAction(QStringLiteral("&Dry Run (Report What Would Change)"));
    dryRun->setObjectName(QStringLiteral("mmnDryRun"));
    dryRun->setCheckable(true);
    // The check mark is read from dryRun_ at every build and the toggled lambda writes it back, so
    // the flag outlives the rebuilt action and a SetDryRun call shows at the next opening.
    dryRun->setChecked(dryRun_);
    connect(dryRun, &QAction::toggled, this, [this](bool on) { dryRun_ = on; });
    return;
  }
  // Reached only with machines queued and every definition table empty.
  menu.addAction(QStringLiteral("NO SHORTCUTS AVAILABLE (SELECT BELOW TO ADD)"))->setEnabled(false);
  menu.addSeparator();
  // Each opens the shortcut database on its kind's page, as the Database menu does.
  const std::pair<const char*, definitions::DefinitionKind> adds[] = {
      {"Add &Normal ShortCut", definitions::DefinitionKind::Normal},
      {"Add File Copy ShortCut", definitions::DefinitionKind::FileCopy},
      {"Add Directory Copy ShortCut", definitions::DefinitionKind::DirectoryCopy}};
  for (const auto& [caption, kind] : adds) {
    menu.addAction(QLatin1String(caption), this,
                   [this, kind = kind] { emit window_.addShortCutRequested(kind); });
  }
}

void RunCommands::AdviseMultiTasking() {
  // Only a queue of two or more machines with exactly one thread is advised: 5 machines at 1
  // thread asks; 5 at 4 threads, or 1 at 1 thread, do not.
  if (window_.queue().RecordCount() < 2 || window_.settings().multiThreads != 1) return;
  // Execute copies the settings only after this returns, so a change made in the settings dialog
  // can reach this run.
  if (adminlib::MessageDialog(kMultiTaskingAdvice, {}, adminlib::DialogType::Information,
                              {adminlib::DialogButton::Yes, adminlib::DialogButton::No},
                              adminlib::DialogButton::Yes) == adminlib::ModalResult::Yes)
    window_.OpenSettings(true);
}

bool RunCommands::Execute(std::string_view keyword) {
  // A call while a run is processing returns false without any dialog.
  if (window_.runController().ProcessingActive()) return false;
  if (window_.queue().IsEmpty()) {
    adminlib::MessageDialog(kEmptyQueueWarning, {}, adminlib::DialogType::Warning,
                            {adminlib::DialogButton::Ok}, adminlib::DialogButton::Ok);
    return false;
  }
  AdviseMultiTasking();
  RunRequest request;
  request.keyword = std::string(keyword);
  // Fetching needs no definition; any other keyword asks the chooser, and a keyword other than
  // create gets the remove wording.
  if (keyword != kFetchVariablesKeyword) {
    const std::optional<ShortCutChoice> choice = chooser_->Choose(ChooserRequestFor(
        keyword == kCreateShortcutKeyword ? ChooserPurpose::Create : ChooserPurpose::Remove));
    if (!choice) return false;  // closed without executing: nothing changes
    request.shortcutName = choice->name;
    request.specialFolder = choice->specialFolder;
    request.definitionKind = static_cast<int>(choice->kind);
    request.definition = choice->definition;
  }
  request.settings = ToWorkerSettings(window_.settings());
  // Fetch never runs dry even with the flag on: dryRun_ true with the fetch keyword gives false.
  request.settings.dryRun = dryRun_ && keyword != kFetchVariablesKeyword;
  // The run empties the results: the last ones stay loadable from their files.
  try {
    KeepPreviousRun(window_.context().programFolder, window_.statusQueue(),
                    window_.failedComputers());
  } catch (const std::exception& error) {
    // A failure to keep the results leaves the choice to the user: No returns false before
    // anything starts, Yes falls through to Start.
    if (!adminlib::ConfirmYesNo(std::string("The results of the last run cannot be kept:\r") +
                                    error.what() + "\r\rStart the run anyway?",
                                "Keep Results"))
      return false;
  }
  // The result is whatever Start returns, so false can also come from the controller.
  return window_.runController().Start(request);
}

void RunCommands::ReApply() {
  FailedComputersArea& area = *window_.queuePage()->failedArea();
  // The rows the grid shows: the summary may narrow it to one outcome, and its bar says so.
  tables::Table failed(FailedComputersFields());
  area.CopyShownRows(failed);
  // With an empty queue nothing is asked; a No refreshes the area's command states and returns
  // before the queue is touched.
  if (!window_.queue().IsEmpty() &&
      !adminlib::ConfirmYesNo(ReApplyQuestion(window_.queue().RecordCount(), failed.RecordCount(),
                                              window_.context().programFolder),
                              "Re-Apply")) {
    area.UpdateCommandStates();
    return;
  }
  // The shown failed rows are requeued into the queue, and the result names the action to run on
  // them.
  const ReApplyResult result = ReApplyFailedComputers(failed, window_.queue());
  // The queue grid is refreshed before the error check, so it matches the queue on failure too.
  window_.queuePage()->model()->Refresh();
  if (!result.ok()) {
    adminlib::ShowError(result.error);
    window_.queuePage()->failedArea()->UpdateCommandStates();
    return;
  }
  // Each action goes through Execute, so the busy check, warning, advice, chooser and dry-run flag
  // apply as for a menu command; its false result is ignored here.
  switch (result.action) {
    case ReApplyAction::CreateShortcut:
      Execute(kCreateShortcutKeyword);
      break;
    case ReApplyAction::RemoveShortcut:
      Execute(kRemoveShortcutKeyword);
      break;
    case ReApplyAction::FetchVariables:
      Execute(kFetchVariablesKeyword);
      break;
    case ReApplyAction::None:
      break;  // the queue keeps the requeued rows
  }
  window_.queuePage()->failedArea()->UpdateCommandStates();
}

void RunCommands::Cancel(bool hard) {
  if (!hard) {
    window_.runController().Cancel(CancelMode::Normal);
    return;
  }
  // abandoning_ is set only while the hard Cancel call is in progress, so machines reaped during
  // it are recorded as abandoned and later reaps are not.
  view_.SetAbandoning(true);
  window_.runController().Cancel(CancelMode::Hard);
  view_.SetAbandoning(false);
}

}  // namespace lw::app::ui
