#include "tools/screenshots/MachineToolPictures.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>

#include "discovery/InetAddress.h"
#include "discovery/ranges/ManualEntry.h"
#include "gui/window/MainWindow.h"
#include "gui/window/machines/AddMachinesDialog.h"
#include "gui/window/machines/AddViaIpRangeWindow.h"
#include "gui/window/machines/DisconnectedMachinesWindow.h"
#include "gui/window/machines/MachineToolCommands.h"
#include "platform/lab/Lab.h"

namespace {

void WaitFor(const std::function<bool()>& done) {
  while (!done())
    QApplication::processEvents(QEventLoop::AllEvents, 20);
}

}  // namespace

bool MachineToolPictures(lw::app::ui::MainWindow& window, const SavePicture& save) {
  using namespace lw;
  app::ui::MachineToolCommands& tools = window.machineTools();
  const auto& machines = tools.context().platform->lab->config().machines;
  if (machines.empty()) return true;
  std::vector<std::int32_t> before;
  {
    const auto guard = window.machines().Guard();
    before = window.machines().Ids();
  }
  bool ok = true;

  // Add Machine(s) with two names typed; OK adds them as red machines.
  tools.AddMachines();
  app::ui::AddMachinesDialog* add = tools.addMachinesDialog();
  add->boxes()->domain()->setEditText(QString::fromStdString(machines.front().domain));
  add->names()->setPlainText(QStringLiteral("NEWPC01\nNEWPC02"));
  ok = save(*add, "add-machines.png") && ok;
  add->okButton()->click();

  // A few lab machines marked red as well, some of which do not answer.
  std::vector<std::int32_t> red;
  {
    const auto guard = window.machines().Guard();
    int answering = 0;
    int silent = 0;
    for (const auto& machine : machines) {
      int& count = machine.ping ? answering : silent;
      if (count == 2 || machine.name == machines.front().name) continue;
      ++count;
      red.push_back(discovery::AppendManualMachine(window.machines(), "Microsoft Windows Network",
                                                   machine.domain, machine.name,
                                                   tools.context().now()));
    }
  }
  tools.context().recordsChanged(red);
  tools.DisplayRedMachines();
  app::ui::DisconnectedMachinesWindow* disconnected = tools.disconnectedWindow();
  disconnected->pingTimer().setInterval(1);
  disconnected->Ping(true);
  WaitFor([&] { return !disconnected->pinging(); });
  disconnected->pingTimer().setInterval(discovery::PingRun::kTickMs);
  QApplication::processEvents(QEventLoop::AllEvents, 100);
  disconnected->grid()->resizeColumnToContents(0);
  ok = save(*disconnected, "disconnected-machines.png") && ok;
  disconnected->close();

  // The IP-range review window over the first machine's subnet.
  std::uint32_t subnet = 0;
  for (const auto& machine : machines) {
    if (machine.address) {
      subnet = *machine.address & 0xFFFFFF00u;
      break;
    }
  }
  tools.AddViaIpRange();
  app::ui::AddViaIpRangeWindow* range = tools.addViaIpRangeWindow();
  range->boxes()->domain()->setEditText(QString::fromStdString(machines.front().domain));
  range->from()->SetText(discovery::FormatInetAddress(subnet | 1));
  range->to()->SetText(discovery::FormatInetAddress(subnet | 40));
  range->GetHostNames();
  WaitFor([&] { return !range->busy(); });
  QApplication::processEvents(QEventLoop::AllEvents, 100);
  ok = save(*range, "add-via-ip-range.png") && ok;
  range->close();

  // The pictures leave no machines behind.
  std::vector<std::int32_t> added;
  {
    const auto guard = window.machines().Guard();
    for (const std::int32_t id : window.machines().Ids()) {
      if (std::find(before.begin(), before.end(), id) != before.end()) continue;
      window.machines().Delete(id);
      added.push_back(id);
    }
  }
  tools.context().recordsChanged(added);
  return ok;
}
