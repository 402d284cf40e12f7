#pragma once

#include "gui/widgets/ProcessedMachinesWindow.h"
#include "gui/window/machines/MachineToolsContext.h"

namespace lw::app::ui {

/// "Fetched Machines": the machines a fetch wrote, from its start on.
class FetchedMachinesWindow : public widgets::ProcessedMachinesWindow {
  Q_OBJECT

 public:
  FetchedMachinesWindow(discovery::MachineTable& machines, double since, QWidget* parent = nullptr);

  tables::Table& list() { return *sourceTable(); }
};

}  // namespace lw::app::ui
