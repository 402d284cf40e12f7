#pragma once

#include <QMainWindow>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/run/RunController.h"
#include "app/settings/ProgramSettings.h"
#include "definitions/DefinitionStore.h"
#include "discovery/machines/MachineTable.h"
#include "gui/widgets/QtOwnerThread.h"
#include "gui/window/MachineFile.h"
#include "gui/window/MainMenus.h"
#include "gui/window/ProgramStart.h"
#include "tables/Table.h"

namespace lw::app::ui {

class AddIpRangeDialog;
class AltCredentialsDialog;
class BottomStatusBar;
class DefinitionDatabaseWindow;
class DefinitionPicker;
class HelpWindow;
class LiveUpdateDialog;
class MachineToolCommands;
class FetchVariablesWindow;
class RunCommands;
class ShortCutChooser;
class WindowRunView;
class QueuePage;
class ResultsPage;
class RightStatusBar;
class SettingsDialog;
class TreePane;

inline constexpr const char* kCloseRefusedText =
    "Please wait fo the thread to finish before closing the application";

/// The program's one main window: it owns every shared table, hosts the tree pane on the left
/// and the queue and results pages on the right, loads the machine file and the definitions
/// once it is shown, keeps its placement in Settings.ini and refuses to close while a thread
/// runs. Areas live in their own classes; this one wires them.
class MainWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit MainWindow(ProgramContext context, QWidget* parent = nullptr);
  ~MainWindow() override;

  // The shared tables.
  tables::Table& machineData() { return machines_.Table(); }
  discovery::MachineTable& machines() { return machines_; }
  tables::Table& queue() { return queue_; }
  tables::Table& statusQueue() { return statusQueue_; }
  tables::Table& failedComputers() { return failedComputers_; }
  tables::Table& altCredentials() { return altCredentials_; }
  definitions::DefinitionStore& definitions() { return definitions_; }

  // The areas.
  const MainMenus& menus() const { return menus_; }
  TreePane* treePane() const { return tree_; }
  /// The machine tree's dialogs and tools.
  MachineToolCommands& machineTools() const { return *machineTools_; }
  QTabWidget* rightPages() const { return rightPages_; }
  QueuePage* queuePage() const { return queuePage_; }
  ResultsPage* resultsPage() const { return resultsPage_; }
  RightStatusBar* rightStatus() const { return rightStatus_; }
  BottomStatusBar* bottomStatus() const { return bottomStatus_; }
  SettingsDialog* settingsDialog() const { return settingsDialog_; }
  AddIpRangeDialog* addIpRangeDialog() const { return addIpRange_; }
  DefinitionDatabaseWindow* definitionDatabase() const { return database_.get(); }
  DefinitionPicker* definitionPicker() const { return picker_.get(); }
  AltCredentialsDialog* credentialsDialog() const { return credentials_.get(); }
  LiveUpdateDialog* liveUpdateDialog() const { return liveUpdate_; }
  /// The help window, once F1 or "&Help" opened it.
  HelpWindow* helpWindow() const { return help_; }
  Updater& updater() { return *updater_; }
  FetchVariablesWindow* fetchWindow() const { return fetchWindow_; }
  RunCommands& runCommands() { return *runCommands_; }
  WindowRunView& runView() { return *runView_; }
  /// The definition picker of create and remove (until set: the first definition of the kind).
  void SetShortCutChooser(std::shared_ptr<ShortCutChooser> chooser);

  const ProgramContext& context() const { return context_; }
  MachineFile& machineFile() { return machineFile_; }
  /// The live settings: the settings dialog's controls.
  ProgramSettings settings() const;
  int maxWorkers() const { return maxWorkers_; }
  RunController& runController() { return *run_; }
  /// A tree loader thread runs (set by the machine tree's thread notices).
  void SetLoaderRunning(bool running);
  bool loaderRunning() const { return loaderRunning_; }
  /// The steps after the window is first shown have run.
  bool afterShowDone() const { return afterShowDone_; }
  /// Waiting for abandoned workers before the window closes.
  bool finishing() const { return finishing_.isActive(); }
  QString placementFile() const;

  /// Opens the settings dialog on its first tab, or on "&Advanced".
  void OpenSettings(bool advanced);
  void AddIpRange();
  void AddActiveMachines();
  /// Drops the machine tree's selection onto the queue: its reachable machines not queued yet.
  void DropMachines();
  void ShowQueuePage();
  void UpdateActionStates();
  /// The shortcut database window on the page of a kind (0 Normal, 1 File Copy, 2 Directory Copy).
  void OpenDefinitionDatabase(int kind);
  /// Hands the live-update dialog's values to the updater; false (and the message shown) when
  /// they cannot be used, the updater then keeping what it had.
  bool ApplyLiveUpdateSettings();
  /// "&Check For Updates": an interactive check and the message of its outcome.
  void CheckForUpdates();
  /// UpdateActionStates at the next turn of the event loop, once for any number of calls.
  void ScheduleActionStates();

 signals:
  /// "Add ... ShortCut" of the "&Execute Action" menu: the editor of that kind is wanted.
  void addShortCutRequested(definitions::DefinitionKind kind);

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void ConnectCommands();
  void ReadSettings();
  /// Shows "&Fetch Variables" to the developer account, or to anyone when the settings ask.
  void ApplyFetchVariablesGate();
  void AfterShow();
  void ApplyAlwaysOnTop(bool onTop);
  void OpenEnumFile(bool merge);
  /// Says which records the last machine file load left out, when it left any out.
  void ShowMachineFileNotice();
  /// Shows a loader's progress and status; the window's commands follow its start and end.
  void ConnectTreeLoaders();
  void SaveEnumFile(bool askName);
  /// Saves the machine tree at close as the rules say; false when the user kept the window.
  void SaveMachineFileAtClose();
  QSize ScreenSize() const;

  ProgramContext context_;
  discovery::MachineTable machines_;
  tables::Table queue_;
  tables::Table statusQueue_;
  tables::Table failedComputers_;
  tables::Table altCredentials_;
  definitions::DefinitionStore definitions_;
  MachineFile machineFile_;
  // Windows that observe the tables: declared after them, they go first.
  std::unique_ptr<DefinitionDatabaseWindow> database_;
  std::unique_ptr<DefinitionPicker> picker_;
  std::unique_ptr<AltCredentialsDialog> credentials_;

  widgets::QtOwnerThread owner_;
  std::unique_ptr<WindowRunView> runView_;
  std::unique_ptr<RunController> run_;
  RunCommands* runCommands_ = nullptr;
  FetchVariablesWindow* fetchWindow_ = nullptr;
  QTimer actionStates_;

  MainMenus menus_;
  TreePane* tree_ = nullptr;
  MachineToolCommands* machineTools_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QTabWidget* rightPages_ = nullptr;
  QueuePage* queuePage_ = nullptr;
  ResultsPage* resultsPage_ = nullptr;
  RightStatusBar* rightStatus_ = nullptr;
  BottomStatusBar* bottomStatus_ = nullptr;
  SettingsDialog* settingsDialog_ = nullptr;
  AddIpRangeDialog* addIpRange_ = nullptr;
  LiveUpdateDialog* liveUpdate_ = nullptr;
  HelpWindow* help_ = nullptr;
  std::shared_ptr<Updater> updater_;

  int maxWorkers_ = 1;
  bool loaderRunning_ = false;
  bool afterShowPosted_ = false;
  bool afterShowDone_ = false;
  QTimer finishing_;
  bool closeAllowed_ = false;
};

}  // namespace lw::app::ui
