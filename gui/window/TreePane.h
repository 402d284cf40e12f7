#pragma once

#include <QLabel>
#include <QTabWidget>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/queue/MachineQueueRules.h"
#include "discovery/filters/DetailOptions.h"
#include "discovery/filters/MachineFilter.h"
#include "discovery/loaders/TreeLoaderControl.h"
#include "discovery/machines/MachineTable.h"
#include "discovery/tree/MachineTree.h"
#include "gui/widgets/CancelPane.h"
#include "gui/widgets/QtOwnerThread.h"
#include "gui/window/tree/MachineTreeModel.h"
#include "gui/window/tree/MachineTreeView.h"
#include "gui/window/tree/TreeActions.h"
#include "platform/Platform.h"

namespace lw::app::ui {

class FilterPage;
class OptionsPage;

/// The left side of the main window: the machine tree (tab "Available &Machines") with its tool
/// bars and pop-up menu, the Filtering and Options tabs, and the status bar with "Machines: %2d"
/// and the tree's cancel pane. It owns the tree drawn from the machine table and runs the loader
/// threads that fill the table, one at a time; their reports arrive as queued calls on the
/// window's thread, the tree following each batch.
class TreePane : public QWidget, private discovery::TreeLoaderView {
  Q_OBJECT

 public:
  TreePane(platform::Platform& platform, discovery::MachineTable& machines,
           QWidget* parent = nullptr);
  ~TreePane() override;

  QTabWidget* pages() const { return pages_; }
  QWidget* machinesPage() const { return machinesPage_; }
  FilterPage* filterPage() const { return filterPage_; }
  OptionsPage* optionsPage() const { return optionsPage_; }
  MachineTreeView* view() const { return view_; }
  MachineTreeModel* model() const { return model_; }
  TreeActions& actions() const { return *actions_; }
  widgets::MenuCancelPane* treeCancel() const { return cancel_; }
  QLabel* machineCount() const { return count_; }
  QAction* addActiveMachinesAction() const {
    return actions_->action(discovery::TreeCommand::AddActiveMachinesToQueue);
  }

  platform::Platform& platform() const { return platform_; }
  discovery::MachineTable& machines() const { return machines_; }
  discovery::MachineTree& tree() { return tree_; }
  discovery::FilterConditions& filter() { return filter_; }
  discovery::DetailOptions& detailOptions() { return options_; }
  /// Asks how many days old a scan must be for "&Custom" of the Fetch and Update menus (the
  /// caption names the menu); nullopt ends the command. An input box until a dialog is set.
  using ScanAgeQuestion = std::function<std::optional<int>(const QString& caption)>;
  void SetScanAgeQuestion(ScanAgeQuestion question) { askScanAge_ = std::move(question); }
  std::optional<int> AskScanAge(const QString& caption);

  // ---- Loader threads ----
  /// What a new loader works with: the platform, the machine table, the detail options' mask.
  discovery::LoaderContext NewLoaderContext() const;
  /// Starts a loader (refused while one runs): the cancel pane turns into its button, the tree
  /// follows its batches, and a scan rebuilds the tree when it ends.
  bool StartLoader(std::unique_ptr<discovery::TBaseDataSetThread> loader);
  bool IsThreadRunning() const { return loaders_->IsThreadRunning(); }
  void CancelThread(discovery::LoaderStop stop) { loaders_->CancelThread(stop); }
  discovery::TreeLoaderControl& loaders() { return *loaders_; }

  // ---- The tree ----
  /// The selected nodes, in the order they were selected.
  std::vector<discovery::NodeId> Selection() const { return view_->Selection(); }
  /// The machines the selection covers (CollectSelectedMachines).
  std::vector<TreeMachine> SelectedMachines(bool includeRed) const;
  /// Rebuilds the tree from the table, the filter applied.
  void Rebuild();
  /// Runs a change of the tree (and of the table) and shows it.
  template <typename Change>
  void ChangeTree(Change&& change) {
    view_->ChangeTree(std::forward<Change>(change));
  }
  void RefreshCount();
  /// Enables the tree's commands by the availability rules; `runActive`: a run is in progress.
  void UpdateCommands(bool runActive);
  /// UpdateCommands at the next turn of the event loop, once for any number of calls.
  void ScheduleCommands();

 signals:
  void loaderRunningChanged(bool running);
  void loaderProgress(int percent);
  /// The status pane's text (may carry the red mark-up), or "" to clear it.
  void loaderStatus(const QString& text);
  void loaderEnded(const discovery::LoaderSummary& summary);
  /// A fetch ended: the machines it touched carry a LastUpdateDateTime not before `since`.
  void fetchEnded(double since);
  void addActiveMachinesRequested();

 private:
  // TreeLoaderView, on the window's thread.
  void LoaderProgress(int percent) override;
  void LoaderStatus(std::string_view text) override;
  void TreeChanged() override;
  void LoaderEnded(const discovery::TBaseDataSetThread& loader,
                   const discovery::LoaderSummary& summary) override;

  discovery::TreeCommandState CommandState() const;

  platform::Platform& platform_;
  discovery::MachineTable& machines_;
  discovery::MachineTree tree_;
  discovery::FilterConditions filter_;
  discovery::DetailOptions options_;
  widgets::QtOwnerThread owner_;
  QTabWidget* pages_;
  QWidget* machinesPage_;
  FilterPage* filterPage_ = nullptr;
  OptionsPage* optionsPage_ = nullptr;
  MachineTreeModel* model_;
  MachineTreeView* view_;
  TreeActions* actions_;
  std::vector<QWidget*> dropDowns_;
  QLabel* count_;
  widgets::MenuCancelPane* cancel_;
  ScanAgeQuestion askScanAge_;
  QTimer commands_;
  // The progress bar repaints the window at once when its value changes; shown once the loop has
  // its turn, so the tree's rows are laid out once a turn, not again inside a batch.
  QTimer progress_;
  int progressPercent_ = 0;
  bool runActive_ = false;
  // Declared last: it goes first, waiting for its loaders while the tree and table still live.
  std::unique_ptr<discovery::TreeLoaderControl> loaders_;
};

}  // namespace lw::app::ui
