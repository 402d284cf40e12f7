#pragma once

#include <QCheckBox>
#include <QTimer>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>
#include <utility>

#include "discovery/tools/PingRun.h"
#include "discovery/tools/TRescanRedMachinesThread.h"
#include "gui/widgets/ProcessedMachinesWindow.h"
#include "gui/window/machines/MachineToolsContext.h"

namespace lw::app::ui {

/// "Disconnected Machines": the red machines of the table. Its pop-up menu pings them (a few
/// rounds of one echo to every machine at once, one result line per answer) or rescans them,
/// optionally connecting with typed credentials where the registry refuses the current user.
class DisconnectedMachinesWindow : public widgets::ProcessedMachinesWindow {
  Q_OBJECT

 public:
  DisconnectedMachinesWindow(const MachineToolsContext& context, QWidget* parent = nullptr);
  ~DisconnectedMachinesWindow() override;

  /// Asks for typed credentials; nullopt when cancelled (a test's seam).
  using CredentialsPrompt = std::function<std::optional<std::pair<std::string, std::string>>()>;
  void SetCredentialsPrompt(CredentialsPrompt prompt) { prompt_ = std::move(prompt); }

  QCheckBox* manualConnection() const { return manual_; }
  QAction* refreshAllAction() const { return refreshAll_; }
  QAction* refreshSelectedAction() const { return refreshSelected_; }
  QAction* pingAllAction() const { return pingAll_; }
  QAction* pingSelectedAction() const { return pingSelected_; }
  tables::Table& list() { return *sourceTable(); }
  bool pinging() const { return run_.Active(); }
  bool refreshing() const { return refresh_ != nullptr; }
  QTimer& pingTimer() { return timer_; }

  /// Fills the list from the machine table.
  void Reload();
  void Ping(bool all);
  void Refresh(bool all);
  /// The preview line: the results on one line, ", " between them.
  QString PreviewText(const QString& fieldText) const override;

 protected:
  bool StopQuery() override;
  void StopWork() override;

 private:
  class RefreshReports;
  std::vector<std::int32_t> ChosenIds(bool all);
  std::optional<std::size_t> RowOfId(std::int32_t id);
  void PingTick();
  void AppendResult(std::int32_t id, const std::string& line);
  void StopPinging();
  void RefreshEnded();
  void UpdateActions();

  MachineToolsContext context_;
  QCheckBox* manual_;
  QAction* refreshAll_;
  QAction* refreshSelected_;
  QAction* pingAll_;
  QAction* pingSelected_;
  CredentialsPrompt prompt_;

  discovery::PingRun run_;
  QTimer timer_;
  std::thread request_;
  /// The machines of the run, looked up by its first round; only the round's thread uses them.
  std::shared_ptr<std::vector<discovery::PingTarget>> targets_;
  std::shared_ptr<std::atomic<bool>> stopRound_;
  /// Bumped when a run stops, so the answers of an abandoned request are dropped.
  std::shared_ptr<int> generation_ = std::make_shared<int>(0);

  std::unique_ptr<discovery::TRescanRedMachinesThread> refresh_;
  std::shared_ptr<RefreshReports> reports_;
};

}  // namespace lw::app::ui
