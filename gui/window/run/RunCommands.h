#pragma once

#include <QObject>
#include <memory>
#include <string_view>

#include "gui/window/run/ShortCutChooser.h"

namespace lw::app::ui {

class MainWindow;
class WindowRunView;

/// The commands that start and stop runs: the "&Execute Action" menu (built each time it opens),
/// create, remove and fetch with the empty-queue warning, the multi-tasking advice and the
/// picker, "&Re-Apply", and "Terminate - Normal" / "Terminate - Hard".
class RunCommands : public QObject {
  Q_OBJECT

 public:
  RunCommands(MainWindow& window, WindowRunView& view);

  /// The picker; until one is set, the first definition of the kind is taken.
  void SetChooser(std::shared_ptr<ShortCutChooser> chooser) { chooser_ = std::move(chooser); }

  void BuildExecuteMenu();
  /// Create, remove or fetch over the queue, as the menu commands do; false when nothing started.
  bool Execute(std::string_view keyword);
  void ReApply();
  void Cancel(bool hard);
  /// Create and remove only report what they would change while this is on.
  void SetDryRun(bool on) { dryRun_ = on; }
  bool DryRun() const { return dryRun_; }

 private:
  /// The multi-tasking advice; the settings dialog may change the thread count.
  void AdviseMultiTasking();

  MainWindow& window_;
  WindowRunView& view_;
  std::shared_ptr<ShortCutChooser> chooser_;
  bool dryRun_ = false;
};

}  // namespace lw::app::ui
