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
#include "app/ui/MachineFile.h"
#include "app/ui/MainMenus.h"
#include "app/ui/ProgramStart.h"
#include "definitions/DefinitionStore.h"
#include "tables/Table.h"
#include "widgets/QtOwnerThread.h"

namespace lw::app::ui {

class AddIpRangeDialog;
class BottomStatusBar;
class QueuePage;
class ResultsPage;
class RightStatusBar;
class RunStatusView;
class SettingsDialog;
class TreePane;

/// The account whose user sees "&Fetch Variables".
inline constexpr const char* kDeveloperAccountName = "lwdeveloper";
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
  tables::Table& machineData() { return machineData_; }
  tables::Table& queue() { return queue_; }
  tables::Table& statusQueue() { return statusQueue_; }
  tables::Table& failedComputers() { return failedComputers_; }
  tables::Table& altCredentials() { return altCredentials_; }
  definitions::DefinitionStore& definitions() { return definitions_; }

  // The areas.
  const MainMenus& menus() const { return menus_; }
  TreePane* treePane() const { return tree_; }
  QTabWidget* rightPages() const { return rightPages_; }
  QueuePage* queuePage() const { return queuePage_; }
  ResultsPage* resultsPage() const { return resultsPage_; }
  RightStatusBar* rightStatus() const { return rightStatus_; }
  BottomStatusBar* bottomStatus() const { return bottomStatus_; }
  SettingsDialog* settingsDialog() const { return settingsDialog_; }
  AddIpRangeDialog* addIpRangeDialog() const { return addIpRange_; }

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
  void DropMachines(const std::vector<int>& treeRows);
  void ShowQueuePage();
  void UpdateActionStates();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildLayout();
  void ConnectCommands();
  void ReadSettings();
  void AfterShow();
  void ApplyAlwaysOnTop(bool onTop);
  void OpenEnumFile(tables::LoadMode mode);
  void SaveEnumFile(bool askName);
  /// Saves the machine tree at close as the rules say; false when the user kept the window.
  void SaveMachineFileAtClose();
  QSize ScreenSize() const;

  ProgramContext context_;
  tables::Table machineData_;
  tables::Table queue_;
  tables::Table statusQueue_;
  tables::Table failedComputers_;
  tables::Table altCredentials_;
  definitions::DefinitionStore definitions_;
  MachineFile machineFile_;

  widgets::QtOwnerThread owner_;
  std::unique_ptr<RunStatusView> runView_;
  std::unique_ptr<RunController> run_;

  MainMenus menus_;
  TreePane* tree_ = nullptr;
  QSplitter* splitter_ = nullptr;
  QTabWidget* rightPages_ = nullptr;
  QueuePage* queuePage_ = nullptr;
  ResultsPage* resultsPage_ = nullptr;
  RightStatusBar* rightStatus_ = nullptr;
  BottomStatusBar* bottomStatus_ = nullptr;
  SettingsDialog* settingsDialog_ = nullptr;
  AddIpRangeDialog* addIpRange_ = nullptr;

  int maxWorkers_ = 1;
  bool loaderRunning_ = false;
  bool afterShowPosted_ = false;
  bool afterShowDone_ = false;
  QTimer finishing_;
  bool closeAllowed_ = false;
};

}  // namespace lw::app::ui
