#pragma once

#include <cstdint>
#include <vector>

#include "gui/widgets/ProcessedMachinesWindow.h"
#include "gui/window/machines/MachineToolsContext.h"

namespace lw::app::ui {

/// "Have I Administrator Rights": asks each machine, once the window is shown, whether the
/// current user is one of its administrators.
class AdminRightsWindow : public widgets::ProcessedMachinesWindow {
  Q_OBJECT

 public:
  AdminRightsWindow(const MachineToolsContext& context, const std::vector<std::int32_t>& ids,
                    QWidget* parent = nullptr);

  tables::Table& list() { return *sourceTable(); }

 protected:
  std::unique_ptr<app::ProcessThread> CreateThread() override;

 private:
  MachineToolsContext context_;
};

}  // namespace lw::app::ui
