#pragma once

namespace lw::app::ui {

class MachineToolCommands;
class TreePane;

/// Hands the machine tree's dialog and tool commands to the machine tools. The tools and their
/// windows belong to the pane, so they go before the table they show.
MachineToolCommands* ConnectMachineTools(TreePane& pane);

}  // namespace lw::app::ui
