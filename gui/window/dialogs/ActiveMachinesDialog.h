#pragma once

#include <QDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <memory>
#include <vector>

#include "app/queue/MachineQueueRules.h"
#include "app/run/ProcessThread.h"
#include "gui/widgets/QtOwnerThread.h"
#include "gui/widgets/TableModel.h"
#include "platform/Platform.h"
#include "tables/Table.h"

namespace lw::app::ui {

inline constexpr const char* kUserPrefsKey = "Software\\Linkwright\\Linkwright";
inline constexpr const char* kPingTimeoutValue = "Ping Timeout";

/// "Add Active Machines to Queue": pings the chosen machines in a background thread as soon as
/// it is shown and offers those that answered. It cannot be closed while the ping runs.
class ActiveMachinesDialog : public QDialog, private ProcessReports {
  Q_OBJECT

 public:
  ActiveMachinesDialog(platform::Platform& platform, std::vector<TreeMachine> machines,
                       QWidget* parent = nullptr);
  ~ActiveMachinesDialog() override;

  /// The machines that answered (after "&OK").
  std::vector<TreeMachine> ActiveMachines() const;
  bool pinging() const { return thread_ && thread_->Running(); }

  QTableView* grid() const { return grid_; }
  QSpinBox* timeout() const { return timeout_; }
  QPushButton* pingButton() const { return ping_; }
  QPushButton* okButton() const { return ok_; }
  QPushButton* cancelButton() const { return cancel_; }
  tables::Table& table() { return table_; }

 public slots:
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void StartPinging();
  void PingClicked();
  void StoreTimeout();
  void ProcessProgress(int) override {}
  void ProcessMessage(const std::string&) override {}
  void ProcessFinished() override;

  platform::Platform& platform_;
  std::vector<TreeMachine> machines_;
  tables::Table table_;
  widgets::QtOwnerThread owner_;
  std::unique_ptr<ProcessThread> thread_;
  QTableView* grid_;
  widgets::TableModel* model_;
  QSpinBox* timeout_;
  QPushButton* ping_;
  QPushButton* ok_;
  QPushButton* cancel_;
  bool started_ = false;
};

}  // namespace lw::app::ui
