#pragma once

#include <functional>

#include "app/run/RunController.h"

namespace lw::app::ui {

class BottomStatusBar;

/// What the main window shows of a run until the result views arrive: the status pane's text
/// and the progress. Every call comes on the user-interface thread.
class RunStatusView : public RunView {
 public:
  /// `stateChanged` runs when a run starts and when it ends.
  RunStatusView(BottomStatusBar& status, std::function<void()> stateChanged)
      : status_(status), stateChanged_(std::move(stateChanged)) {}

  void RunStarted(std::string_view, bool, int) override;
  void StatusPane(std::string_view text) override;
  void LiveResult(std::string_view, std::string_view, int, std::string_view) override {}
  void MultiTaskingResult(std::string_view, std::string_view, int, std::string_view) override {}
  void VariableRow(std::string_view, std::string_view, std::string_view,
                   std::string_view) override {}
  void Progress(int percent) override;
  void ProcessingLabel(std::string_view) override {}
  void WorkerStarted(std::string_view, std::string_view) override {}
  void WorkerReaped(std::string_view, std::string_view) override {}
  void RunEnded() override;

 private:
  BottomStatusBar& status_;
  std::function<void()> stateChanged_;
};

}  // namespace lw::app::ui
